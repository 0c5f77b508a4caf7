#pragma once
// The server's storage as the request handler sees it. Two implementations: SqliteGameStore (one
// file, the embedded default) and PostgresGameStore (any number of server processes on one
// database). One store object is one database connection, used by one thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// What a moderation step did.
enum class ModerationResult { Done, UnknownPlayer, Failed };

class GameStore {
public:
    // The schema this server creates and knows; a database with a newer one is refused at open.
    // 2: request keys on the logs (PostgreSQL, where a write may be sent twice).
    static constexpr int kSchemaVersion = 2;
    // How many times a write is tried again after a unique-ID collision or a serialization failure.
    static constexpr int kWriteAttempts = 8;

    virtual ~GameStore() = default;

    // A new account with fresh IDs; false when no unique IDs could be drawn or the write failed.
    virtual bool CreateAccount(int32_t osType, std::string& accountID, std::string& friendID) = 0;
    // False for an unknown account.
    virtual bool SetAvatarInfo(const std::string& accountID, const std::string& nickname,
                               int32_t avatarType) = 0;
    virtual std::optional<PlayerProfile> FindByFriendID(const std::string& friendID) = 0;
    // Keeps the smallest positive time and the largest coin count; false for an unknown account.
    virtual bool SubmitScore(const std::string& accountID, int32_t score, int32_t firstTime,
                             int32_t coinCount) = 0;
    virtual bool RecordAppIconClick(int32_t screenType, int32_t appNo, int32_t osType) = 0;
    // Fastest first; ties to the earlier submission. Ranks count from 1.
    virtual std::vector<RankingRow> TimeRanking(int limit) = 0;
    // Most coins first; ties to the earlier submission.
    virtual std::vector<RankingRow> CoinRanking(int limit) = 0;
    // The stored first clear time (0: none), or nothing for an unknown account.
    virtual std::optional<int32_t> FirstTimeOf(const std::string& accountID) = 0;
    // The account's place in the time ranking (1 = fastest), or nothing without a time.
    virtual std::optional<int32_t> TimeRankOf(const std::string& accountID) = 0;

    // Group commit: the writes between BeginGroup and CommitGroup become durable together when
    // CommitGroup returns true; a false CommitGroup undid them all, or cannot tell that they held.
    // Stores without groups commit each write on its own and say so with MaxGroup() == 1; they are
    // given one request per group.
    virtual int MaxGroup() const { return 1; }
    // Whether a group of reads alone is served as a group too (so that CommitGroup can say that every
    // read was answered); otherwise only groups with writes are.
    virtual bool GroupsReads() const { return MaxGroup() == 1; }
    virtual bool BeginGroup() { return true; }
    virtual bool CommitGroup() { return Healthy(); }

    // A value that changes when another connection commits, so that a cached answer can be kept
    // until then; nothing when the store cannot tell (read every time).
    virtual std::optional<uint64_t> ChangeToken() { return std::nullopt; }
    // Whether the token also moves when this connection's own write commits a change to a ranking;
    // if not, the caller forgets its cached answer after each of its own writes.
    virtual bool ChangeTokenSeesOwnWrites() const { return false; }
    // Whether the database answered its last use; Ping asks it now.
    virtual bool Healthy() const = 0;
    virtual bool Ping() = 0;
    // Asks the database now and waits at most deadlineMs for the answer. For the health probe's own
    // store: a connection that missed the deadline may be dropped and made again on the next call.
    virtual bool PingWithin(int deadlineMs) {
        (void)deadlineMs;
        return Ping();
    }
    virtual int SchemaVersion() = 0;

    // Moderation (marrowgate-server admin), by the public friend ID; each step is one transaction.
    // Forgets the player's times, coins and submissions: the player leaves both rankings.
    virtual ModerationResult RemoveScores(const std::string& friendID) {
        (void)friendID;
        return ModerationResult::Failed;
    }
    virtual ModerationResult ResetNickname(const std::string& friendID) {
        (void)friendID;
        return ModerationResult::Failed;
    }
    // The player and everything stored of them; the account ID stops working.
    virtual ModerationResult RemovePlayer(const std::string& friendID) {
        (void)friendID;
        return ModerationResult::Failed;
    }
};

// Where the server keeps its data: a SQLite file, or a PostgreSQL connection string (a
// "postgresql://" or "postgres://" URI, or libpq's "key=value" form).
bool IsPostgresTarget(const std::string& database);
// The target as it may be logged: a file path as it is, a connection string without its password.
std::string DescribeDatabase(const std::string& database);

struct StoreOptions {
    std::string database;
    bool fullSync = false; // SQLite: durable against power loss too
    int statementTimeoutMs = 5000;
};

// Opens the store the target names, creating or checking its schema; nullptr with a message (never
// holding a password) when that fails.
std::unique_ptr<GameStore> OpenGameStore(const StoreOptions& options, std::string& error);
