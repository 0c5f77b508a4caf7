#pragma once
// The embedded store: one SQLite file in WAL mode. Every statement is prepared once and binds its
// parameters. Groups are one transaction; each write inside is a savepoint, so a refused write undoes
// only itself.
#include "server/GameStore.h"

#include <initializer_list>

struct sqlite3;
struct sqlite3_stmt;

class SqliteGameStore final : public GameStore {
public:
    static constexpr int kMaxGroup = 64;

    SqliteGameStore() = default;
    ~SqliteGameStore() override;
    SqliteGameStore(const SqliteGameStore&) = delete;
    SqliteGameStore& operator=(const SqliteGameStore&) = delete;

    // Opens (creating the file and schema on first start) and prepares every statement.
    bool Open(const std::string& path, bool fullSync, std::string& error);
    void Close();

    bool CreateAccount(int32_t osType, std::string& accountID, std::string& friendID) override;
    bool SetAvatarInfo(const std::string& accountID, const std::string& nickname,
                       int32_t avatarType) override;
    std::optional<PlayerProfile> FindByFriendID(const std::string& friendID) override;
    bool SubmitScore(const std::string& accountID, int32_t score, int32_t firstTime,
                     int32_t coinCount) override;
    bool RecordAppIconClick(int32_t screenType, int32_t appNo, int32_t osType) override;
    std::vector<RankingRow> TimeRanking(int limit) override;
    std::vector<RankingRow> CoinRanking(int limit) override;
    std::optional<int32_t> FirstTimeOf(const std::string& accountID) override;
    std::optional<int32_t> TimeRankOf(const std::string& accountID) override;

    int MaxGroup() const override { return kMaxGroup; }
    bool BeginGroup() override;
    bool CommitGroup() override;
    std::optional<uint64_t> ChangeToken() override;
    bool Healthy() const override { return db_ != nullptr; }
    bool Ping() override { return db_ != nullptr; }
    // Whether a write could start now: takes the write lock and lets it go, waiting at most deadlineMs.
    bool PingWithin(int deadlineMs) override;
    int SchemaVersion() override;
    ModerationResult RemoveScores(const std::string& friendID) override;
    ModerationResult ResetNickname(const std::string& friendID) override;
    ModerationResult RemovePlayer(const std::string& friendID) override;

private:
    // Runs the statements (each binding the friend ID as ?1) in one transaction; the last one's
    // changed rows tell whether the player exists.
    ModerationResult Moderate(std::initializer_list<const char*> statements, const std::string& friendID);
    bool Exec(const char* sql, std::string& error);
    bool CreateSchema(std::string& error);
    bool Prepare(const char* sql, sqlite3_stmt** statement, std::string& error);
    std::vector<RankingRow> Ranking(sqlite3_stmt* statement, int limit);
    // A write that must happen whole: its own transaction, or a savepoint inside the open group.
    bool BeginWrite();
    bool EndWrite(bool ok);

    sqlite3* db_ = nullptr;
    bool inGroup_ = false;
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
    sqlite3_stmt* timeRank_ = nullptr;
    sqlite3_stmt* dataVersion_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* savepoint_ = nullptr;
    sqlite3_stmt* release_ = nullptr;
    sqlite3_stmt* rollbackTo_ = nullptr;
};
