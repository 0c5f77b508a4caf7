#pragma once
// The server's storage: one SQLite file in WAL mode. Every statement is prepared once and binds its
// parameters.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct PlayerProfile {
    std::string friendID;
    std::string nickname;
    int32_t avatarType = 0;
    int32_t bestTime = 0; // 0: none
};

struct RankingRow {
    std::string friendID;
    std::string nickname;
    int32_t avatarType = 0;
    int32_t score = 0;
    int32_t rank = 0;
};

class GameDatabase {
public:
    static constexpr int kSchemaVersion = 1;

    GameDatabase() = default;
    ~GameDatabase();
    GameDatabase(const GameDatabase&) = delete;
    GameDatabase& operator=(const GameDatabase&) = delete;

    // Opens (creating the file and schema on first start) and prepares every statement.
    bool Open(const std::string& path, bool fullSync, std::string& error);
    void Close();
    int SchemaVersion();

    // A new account with fresh IDs; false when no unique IDs could be drawn or the write failed.
    bool CreateAccount(int32_t osType, std::string& accountID, std::string& friendID);
    // False for an unknown account.
    bool SetAvatarInfo(const std::string& accountID, const std::string& nickname, int32_t avatarType);
    std::optional<PlayerProfile> FindByFriendID(const std::string& friendID);
    // Keeps the smallest positive time and the largest coin count; false for an unknown account.
    bool SubmitScore(const std::string& accountID, int32_t score, int32_t firstTime, int32_t coinCount);
    bool RecordAppIconClick(int32_t screenType, int32_t appNo, int32_t osType);
    // Fastest first; ties to the earlier submission.
    std::vector<RankingRow> TimeRanking(int limit);
    // Most coins first; ties to the earlier submission.
    std::vector<RankingRow> CoinRanking(int limit);
    // The stored first clear time (0: none), or nothing for an unknown account.
    std::optional<int32_t> FirstTimeOf(const std::string& accountID);

private:
    bool Exec(const char* sql, std::string& error);
    bool CreateSchema(std::string& error);
    bool Prepare(const char* sql, sqlite3_stmt** statement, std::string& error);
    std::vector<RankingRow> Ranking(sqlite3_stmt* statement, int limit);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertPlayer_ = nullptr;
    sqlite3_stmt* updateAvatar_ = nullptr;
    sqlite3_stmt* findByFriend_ = nullptr;
    sqlite3_stmt* findPlayerId_ = nullptr;
    sqlite3_stmt* insertSubmission_ = nullptr;
    sqlite3_stmt* updateScore_ = nullptr;
    sqlite3_stmt* insertClick_ = nullptr;
    sqlite3_stmt* timeRanking_ = nullptr;
    sqlite3_stmt* coinRanking_ = nullptr;
    sqlite3_stmt* firstTime_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};
