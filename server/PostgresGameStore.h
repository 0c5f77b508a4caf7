#pragma once
// The store for several server processes: one PostgreSQL connection through libpq. Every statement
// is parameterised and prepared once per connection (again after a reconnect). Each write is one
// statement, so it commits alone and is tried again on a serialization failure; a write whose answer
// was lost with its connection is sent again, so each one is safe to run twice (a request key). The SQL keeps
// to plain tables, indexes and single statements, which PostgreSQL-compatible distributed databases run too;
// the one advisory lock (around the schema upgrade) falls back to a lock table.
#include "server/GameStore.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>

struct pg_conn;

class PostgresGameStore final : public GameStore {
public:
    // How long start-up waits for another process's schema upgrade.
    static constexpr int kSchemaLockWaitMs = 30000;
    // A lock-table claim older than this was left by a process that died holding it.
    static constexpr int kStaleLockSeconds = 120;

    PostgresGameStore() = default;
    ~PostgresGameStore() override;
    PostgresGameStore(const PostgresGameStore&) = delete;
    PostgresGameStore& operator=(const PostgresGameStore&) = delete;

    // Takes the schema lock through the lock table even where advisory locks work (tests).
    void UseLockTableForSchema(bool on) { lockTableOnly_ = on; }
    // Tests: the next statement that succeeds loses its connection right after it (its backend is
    // terminated), as when the link drops between the commit and its answer.
    void TerminateBackendAfterNextStatement() { terminateAfterNext_ = true; }
    // Connects, creates or checks the schema under the lock, prepares every statement.
    bool Open(const std::string& connection, int statementTimeoutMs, std::string& error);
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

    // A group's writes run in one transaction, begun at its first write and committed once for all
    // of them (group commit); a group of reads runs without one, and CommitGroup says whether all of
    // its statements were answered (a failed read must not become an empty answer). Outside a group
    // each write commits alone.
    static constexpr int kMaxGroup = 8;
    int MaxGroup() const override { return kMaxGroup; }
    bool GroupsReads() const override { return true; }
    bool BeginGroup() override;
    bool CommitGroup() override;
    // Changes when any process commits a score or an avatar (LISTEN/NOTIFY), so that a ranking
    // answer is kept until then; nothing while the feed is not listening (read every time).
    std::optional<uint64_t> ChangeToken() override;
    // The feed's counter moves at the commit of any of this process's ranking writes, before their
    // answers go out; a write that changes no ranking (most scores) keeps the answer.
    bool ChangeTokenSeesOwnWrites() const override { return true; }
    bool Healthy() const override;
    bool Ping() override;
    bool PingWithin(int deadlineMs) override;
    int SchemaVersion() override;
    ModerationResult RemoveScores(const std::string& friendID) override;
    ModerationResult ResetNickname(const std::string& friendID) override;
    ModerationResult RemovePlayer(const std::string& friendID) override;

    class Result; // one libpq result, freed on scope exit

    // One per process and database: a connection of its own that listens for the ranking writes of
    // every process, and a counter that moves with each.
    class RankingFeed {
    public:
        static std::shared_ptr<RankingFeed> For(const std::string& connection);
        explicit RankingFeed(std::string connection);
        ~RankingFeed();
        RankingFeed(const RankingFeed&) = delete;
        RankingFeed& operator=(const RankingFeed&) = delete;
        std::optional<uint64_t> Token();
        // A ranking write of this process committed: every process hears of it (NOTIFY) before this
        // returns.
        void Announce();

    private:
        void Run();
        // Reads what arrived; false when the connection broke. Under mutex_.
        bool Drain();
        const std::string connection_;
        std::mutex mutex_;
        pg_conn* conn_ = nullptr; // while listening
        std::atomic<uint64_t> token_{1};
        std::atomic<bool> listening_{false};
        std::atomic<bool> stop_{false};
        std::thread thread_;
    };

private:
    bool Connect(std::string& error);
    bool PrepareAll(std::string& error);
    bool EnsureSchema(std::string& error);
    bool LockSchema(bool& advisory, std::string& error);
    void UnlockSchema(bool advisory);
    // Runs a prepared statement, reconnecting once when the connection was lost.
    Result Run(const char* name, std::initializer_list<std::string> params);
    bool Reconnect();
    // Before a write: inside a group, its transaction (begun by the group's first write).
    bool BeginWrite();
    // Runs plain SQL without parameters (schema, session set-up and transaction control).
    Result Plain(const char* sql);
    std::vector<RankingRow> Ranking(const char* name, int limit);
    // Runs the statements (each taking the friend ID as $1) in one transaction; the last one's
    // changed rows tell whether the player exists.
    ModerationResult Moderate(std::initializer_list<const char*> statements, const std::string& friendID);

    pg_conn* conn_ = nullptr;
    std::string connection_;
    int statementTimeoutMs_ = 5000;
    bool lockTableOnly_ = false;
    bool lastFailed_ = false;
    bool requestFailed_ = false;
    bool terminateAfterNext_ = false;
    bool rankingWritten_ = false;
    bool inGroup_ = false;
    bool inTransaction_ = false;
    std::shared_ptr<RankingFeed> feed_;
};
