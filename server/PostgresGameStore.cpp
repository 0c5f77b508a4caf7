#include "server/PostgresGameStore.h"

#include "server/IdGenerator.h"
#include "server/Sha256.h"

#include <libpq-fe.h>

#include <poll.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

class PostgresGameStore::Result {
public:
    explicit Result(PGresult* result = nullptr) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result& operator=(Result&& other) noexcept {
        // The swap leaves the old result with other, whose destructor clears it.
        std::swap(result_, other.result_);
        return *this;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    bool Ok() const {
        const ExecStatusType s = PQresultStatus(result_);
        return result_ && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK);
    }
    // The five-character SQLSTATE of a failure, "" when there is none.
    std::string State() const {
        const char* state = result_ ? PQresultErrorField(result_, PG_DIAG_SQLSTATE) : nullptr;
        return state ? state : "";
    }
    std::string Message() const {
        const char* message = result_ ? PQresultErrorMessage(result_) : nullptr;
        std::string text = message && *message ? message : "no answer from the database";
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }
    int Rows() const { return result_ ? PQntuples(result_) : 0; }
    PGresult* Raw() const { return result_; }
    long Affected() const { return result_ ? std::atol(PQcmdTuples(result_)) : 0; }
    std::string Text(int row, int column) const { return PQgetvalue(result_, row, column); }
    int32_t Int(int row, int column) const {
        return static_cast<int32_t>(std::strtol(PQgetvalue(result_, row, column), nullptr, 10));
    }
    bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

private:
    PGresult* result_;
};

namespace {
// SQLSTATEs the store acts on.
const char kUniqueViolation[] = "23505";
const char kSerializationFailure[] = "40001";
const char kDeadlockDetected[] = "40P01";
const char kUndefinedTable[] = "42P01";
// An arbitrary key for the schema upgrade's advisory lock.
const char kSchemaLockKey[] = "7731904512";

// After either error PostgreSQL has rolled the statement's transaction back, so running it again
// cannot apply it twice.
bool IsRetryable(const std::string& state) {
    return state == kSerializationFailure || state == kDeadlockDetected;
}

constexpr Oid kText = 25, kInt4 = 23, kInt8 = 20;

// One prepared statement. The types stand in the order of $1, $2 and so on, and their number is
// the parameter count given to PQprepare.
struct Statement {
    const char* name;
    const char* sql;
    std::initializer_list<Oid> types;
};

const Statement kStatements[] = {
    // Every write may run twice: a statement whose answer was lost with its connection is sent again,
    // and it may have committed. A second run changes nothing and answers as the first did: the
    // account's own row counts as made (a friend ID someone else holds gives 0, to draw again), and
    // the logs keep one row per request key.
    {"insert_player",
     "WITH made AS (INSERT INTO players (account_hash, friend_id, os_type, created_at)"
     "  VALUES ($1, $2, $3, $4) ON CONFLICT DO NOTHING RETURNING 1)"
     " SELECT (SELECT COUNT(*) FROM made) +"
     " (SELECT COUNT(*) FROM players WHERE account_hash = $1 AND friend_id = $2)",
     {kText, kText, kInt4, kInt8}},
    {"update_avatar",
     "UPDATE players SET nickname = $2, avatar_type = $3 WHERE account_hash = $1",
     {kText, kText, kInt4}},
    {"find_friend",
     "SELECT friend_id, nickname, avatar_type, COALESCE(best_time, 0) FROM players WHERE friend_id = $1",
     {kText}},
    // One statement, so one implicit transaction. The row lock makes a concurrent submission wait and
    // then compare with the best that the first one left. Answers 1 when the score is in (now, or by
    // an earlier run with the same key), 0 for an unknown account.
    {"submit_score",
     "WITH me AS (SELECT id, best_time, coins FROM players WHERE account_hash = $1),"
     " sub AS (INSERT INTO score_submissions (player_id, score, first_time, coins, submitted_at, request_key)"
     "  SELECT id, $2, $3, $4, $5, $6 FROM me ON CONFLICT (request_key) DO NOTHING RETURNING id, player_id),"
     " best AS (UPDATE players SET"
     " best_time = CASE WHEN $2 > 0 AND (best_time IS NULL OR $2 < best_time) THEN $2 ELSE best_time END,"
     " best_time_seq = CASE WHEN $2 > 0 AND (best_time IS NULL OR $2 < best_time) THEN sub.id"
     "  ELSE best_time_seq END,"
     " first_time = CASE WHEN first_time IS NULL AND $3 > 0 THEN $3 ELSE first_time END,"
     " coins = CASE WHEN $4 > coins THEN $4 ELSE coins END,"
     " coins_seq = CASE WHEN $4 > coins THEN sub.id ELSE coins_seq END"
     " FROM sub WHERE players.id = sub.player_id RETURNING 1),"
     // The second column says whether a ranking may show it: a new best as this statement first saw
     // the row, which can only have been beaten since, so no change is missed.
     " changed AS (SELECT 1 FROM me WHERE EXISTS (SELECT 1 FROM best) AND"
     "  (($2 > 0 AND (me.best_time IS NULL OR $2 < me.best_time)) OR $4 > me.coins))"
     " SELECT (SELECT COUNT(*) FROM best) + (SELECT COUNT(*) FROM score_submissions WHERE request_key = $6),"
     " (SELECT COUNT(*) FROM changed)",
     {kText, kInt4, kInt4, kInt4, kInt8, kText}},
    {"insert_click",
     "INSERT INTO app_icon_clicks (screen_type, app_no, os_type, clicked_at, request_key)"
     " VALUES ($1, $2, $3, $4, $5) ON CONFLICT (request_key) DO NOTHING",
     {kInt4, kInt4, kInt4, kInt8, kText}},
    {"time_ranking",
     "SELECT friend_id, nickname, avatar_type, best_time FROM players WHERE best_time IS NOT NULL"
     " ORDER BY best_time, best_time_seq LIMIT $1",
     {kInt4}},
    {"coin_ranking",
     "SELECT friend_id, nickname, avatar_type, coins FROM players WHERE coins > 0"
     " ORDER BY coins DESC, coins_seq LIMIT $1",
     {kInt4}},
    {"first_time", "SELECT COALESCE(first_time, 0) FROM players WHERE account_hash = $1", {kText}},
    {"time_rank",
     "SELECT (SELECT COUNT(*) FROM players p WHERE p.best_time IS NOT NULL AND"
     " (p.best_time, p.best_time_seq) < (me.best_time, me.best_time_seq)) + 1"
     " FROM players me WHERE me.account_hash = $1 AND me.best_time IS NOT NULL",
     {kText}},
    {"ping", "SELECT 1", {}},
};

// EnsureSchema runs these in order inside one transaction. players comes before score_submissions,
// which refers to it. The two partial indexes have the same conditions and order as the ranking
// queries, so that those can read the top rows from an index.
const char* const kSchemaV1[] = {
    "CREATE TABLE players ("
    " id BIGSERIAL PRIMARY KEY,"
    " account_hash TEXT NOT NULL UNIQUE," // SHA-256 of the account ID; the ID itself is never kept
    " friend_id TEXT NOT NULL UNIQUE,"
    " os_type INTEGER NOT NULL,"
    " nickname TEXT NOT NULL DEFAULT '',"
    " avatar_type INTEGER NOT NULL DEFAULT 0,"
    " best_time INTEGER,"
    " best_time_seq BIGINT,"
    " first_time INTEGER,"
    " coins INTEGER NOT NULL DEFAULT 0,"
    " coins_seq BIGINT,"
    " created_at BIGINT NOT NULL)",
    "CREATE INDEX players_by_time ON players (best_time, best_time_seq) WHERE best_time IS NOT NULL",
    "CREATE INDEX players_by_coins ON players (coins DESC, coins_seq) WHERE coins > 0",
    "CREATE TABLE score_submissions ("
    " id BIGSERIAL PRIMARY KEY,"
    " player_id BIGINT NOT NULL REFERENCES players (id),"
    " score INTEGER NOT NULL,"
    " first_time INTEGER NOT NULL,"
    " coins INTEGER NOT NULL,"
    " submitted_at BIGINT NOT NULL)",
    "CREATE TABLE app_icon_clicks ("
    " id BIGSERIAL PRIMARY KEY,"
    " screen_type INTEGER NOT NULL,"
    " app_no INTEGER NOT NULL,"
    " os_type INTEGER NOT NULL,"
    " clicked_at BIGINT NOT NULL)",
    "CREATE TABLE marrowgate_schema (version INTEGER NOT NULL)",
    "INSERT INTO marrowgate_schema (version) VALUES (1)",
};

// Version 2: the logs' request keys, so that a write sent again after a lost answer is applied once.
const char* const kSchemaV2[] = {
    "ALTER TABLE score_submissions ADD COLUMN request_key TEXT",
    "CREATE UNIQUE INDEX score_submissions_by_key ON score_submissions (request_key)",
    "ALTER TABLE app_icon_clicks ADD COLUMN request_key TEXT",
    "CREATE UNIQUE INDEX app_icon_clicks_by_key ON app_icon_clicks (request_key)",
    "UPDATE marrowgate_schema SET version = 2",
};

std::string Now() {
    return std::to_string(static_cast<long long>(std::time(nullptr)));
}
} // namespace

PostgresGameStore::~PostgresGameStore() {
    Close();
}

void PostgresGameStore::Close() {
    // Resetting the pointer makes a second Close harmless and lets Plain and Run see that there is
    // no connection.
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
}

bool PostgresGameStore::Connect(std::string& error) {
    Close();
    // Our defaults come first so that the connection string's own settings win. With several hosts
    // ("host=a,b"), only a primary that takes writes is kept, so a reconnect after a failover finds the
    // promoted standby; the connect time-out holds for each host in turn. A link that dies without a
    // reset is noticed by keepalives when idle and by the user time-out while a request waits.
    const std::string timeout = std::to_string(std::max(1, statementTimeoutMs_ / 1000));
    const std::string userTimeout = std::to_string(std::max(1000, statementTimeoutMs_));
    const char* keys[] = {"connect_timeout",
                          "fallback_application_name",
                          "target_session_attrs",
                          "keepalives",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "tcp_user_timeout",
                          "dbname",
                          nullptr};
    const char* values[] = {timeout.c_str(),     "marrowgate-server", "read-write", "1", "10", "3", "3",
                            userTimeout.c_str(), connection_.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!message.empty() && message.back() == '\n') message.pop_back();
        error = "cannot connect to PostgreSQL: " + message;
        Close();
        return false;
    }
    // Notices ("already exists, skipping") are no news to anyone reading the server's log.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    const std::string setTimeout = "SET statement_timeout = " + std::to_string(statementTimeoutMs_);
    Result session = Plain(setTimeout.c_str());
    if (!session.Ok()) {
        error = session.Message();
        return false;
    }
    return true;
}

// Prepared statements belong to a database session, so this runs after the first connect and again
// after each reset in Run. It stops at the first failure and names the statement.
bool PostgresGameStore::PrepareAll(std::string& error) {
    for (const Statement& s : kStatements) {
        Result prepared(PQprepare(conn_, s.name, s.sql, static_cast<int>(s.types.size()), s.types.begin()));
        if (!prepared.Ok()) {
            error = std::string("preparing ") + s.name + ": " + prepared.Message();
            return false;
        }
    }
    return true;
}

bool PostgresGameStore::Open(const std::string& connection, int statementTimeoutMs, std::string& error) {
    connection_ = connection;
    statementTimeoutMs_ = statementTimeoutMs;
    if (!Connect(error) || !EnsureSchema(error) || !PrepareAll(error)) {
        Close();
        return false;
    }
    feed_ = RankingFeed::For(connection_);
    return true;
}

PostgresGameStore::Result PostgresGameStore::Plain(const char* sql) {
    return Result(conn_ ? PQexec(conn_, sql) : nullptr);
}

PostgresGameStore::Result PostgresGameStore::Run(const char* name,
                                                 std::initializer_list<std::string> params) {
    const char* values[8];
    int count = 0;
    for (const std::string& p : params) values[count++] = p.c_str();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A transaction does not outlive its connection: the group fails whole instead.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            if (inTransaction_ || !Reconnect()) break;
        }
        Result result(PQexecPrepared(conn_, name, count, values, nullptr, nullptr, 0));
        if (terminateAfterNext_ && result.Ok()) {
            // The test's lost answer: the statement committed, then its connection went.
            terminateAfterNext_ = false;
            Plain("SELECT pg_terminate_backend(pg_backend_pid())");
            if (PQstatus(conn_) != CONNECTION_OK) continue;
        }
        if (result.Ok() || PQstatus(conn_) == CONNECTION_OK) {
            lastFailed_ = !result.Ok() && result.State().empty();
            // A collision or a conflict is the caller's to retry, outside a transaction; anything else
            // (a time-out, a lost connection), or any error inside one, leaves the answer unknown.
            const std::string state = result.State();
            if (!result.Ok() && (inTransaction_ || (state != kUniqueViolation && !IsRetryable(state))))
                requestFailed_ = true;
            return result;
        }
    }
    lastFailed_ = true;
    requestFailed_ = true;
    return Result();
}

int PostgresGameStore::SchemaVersion() {
    Result result = Plain("SELECT version FROM marrowgate_schema");
    // A missing table means a fresh database, version 0. Any other failure gives -1, as does a
    // table without exactly one row, so that EnsureSchema does not create tables over something it
    // cannot read.
    if (!result.Ok()) return result.State() == kUndefinedTable ? 0 : -1;
    return result.Rows() == 1 ? result.Int(0, 0) : -1;
}

// Takes the lock that lets one server at a time work on the schema. advisory tells UnlockSchema
// which of the two kinds was taken; on false no lock is held.
bool PostgresGameStore::LockSchema(bool& advisory, std::string& error) {
    advisory = false;
    if (!lockTableOnly_) {
        const std::string sql = std::string("SELECT pg_advisory_lock(") + kSchemaLockKey + ")";
        if (Plain(sql.c_str()).Ok()) {
            advisory = true;
            return true;
        }
    }
    // No advisory locks: one row in a table of its own is the lock; a racing CREATE may fail once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSchemaLockWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        Plain(
            "CREATE TABLE IF NOT EXISTS marrowgate_schema_lock (id INTEGER PRIMARY KEY, taken_at BIGINT NOT "
            "NULL)");
        const std::string claim =
            "INSERT INTO marrowgate_schema_lock (id, taken_at) VALUES (1, " + Now() + ")";
        // The primary key admits one row with id 1, so of several servers inserting at once only
        // one succeeds and holds the lock.
        Result claimed = Plain(claim.c_str());
        if (claimed.Ok()) return true;
        if (claimed.State() == kUniqueViolation) {
            // An advisory lock ends with its session, but this row outlives a server that died, so
            // an old enough row is removed. Removing it does not grant the lock: each waiter must
            // still win the insert in a later round.
            const long long stale = std::time(nullptr) - kStaleLockSeconds;
            const std::string clear =
                "DELETE FROM marrowgate_schema_lock WHERE id = 1 AND taken_at < " + std::to_string(stale);
            Plain(clear.c_str());
        } else if (PQstatus(conn_) != CONNECTION_OK) {
            error = "lost the database while waiting for the schema lock";
            return false;
        }
        // Other errors, such as a lost CREATE race, also end up here and are tried again until the
        // deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "timed out waiting for another server's schema upgrade (marrowgate_schema_lock)";
    return false;
}

void PostgresGameStore::UnlockSchema(bool advisory) {
    // An advisory lock can be released only by the session that took it, so the connection must
    // not be replaced between lock and unlock.
    if (advisory) {
        const std::string sql = std::string("SELECT pg_advisory_unlock(") + kSchemaLockKey + ")";
        Plain(sql.c_str());
    } else {
        Plain("DELETE FROM marrowgate_schema_lock WHERE id = 1");
    }
}

bool PostgresGameStore::EnsureSchema(std::string& error) {
    bool advisory = false;
    if (!LockSchema(advisory, error)) return false;
    bool ok = true;
    const int version = SchemaVersion();
    if (version >= 0 && version < kSchemaVersion) {
        // Each version's step from the one before, all in one transaction inside the lock.
        ok = Plain("BEGIN").Ok();
        const auto apply = [&](const char* const* steps, size_t count) {
            for (size_t i = 0; ok && i < count; ++i) {
                Result step = Plain(steps[i]);
                if (!step.Ok()) {
                    error = "creating the schema: " + step.Message();
                    ok = false;
                }
            }
        };
        if (version < 1) apply(kSchemaV1, std::size(kSchemaV1));
        if (version < 2) apply(kSchemaV2, std::size(kSchemaV2));
        ok = ok && Plain("COMMIT").Ok();
        if (!ok) Plain("ROLLBACK");
    } else if (version < 0 || version > kSchemaVersion) {
        error = version < 0 ? "cannot read the schema version (marrowgate_schema)"
                            : "database schema version " + std::to_string(version) +
                                  " is newer than this server knows (" + std::to_string(kSchemaVersion) + ")";
        ok = false;
    }
    UnlockSchema(advisory);
    return ok;
}

// Asks nothing of the database: it combines libpq's last known connection state with the outcome
// of the last Run. Ping is the call that makes a round trip.
bool PostgresGameStore::Healthy() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK && !lastFailed_;
}

bool PostgresGameStore::Reconnect() {
    // A fresh connection with the session's settings, which needs its statements prepared again.
    std::string ignored;
    if (Connect(ignored) && PrepareAll(ignored)) return true;
    Close(); // half prepared, it would fail every statement it lacks
    return false;
}

bool PostgresGameStore::BeginGroup() {
    requestFailed_ = false;
    rankingWritten_ = false;
    inGroup_ = true;
    return true;
}

bool PostgresGameStore::BeginWrite() {
    if (!inGroup_) return true;                 // commits alone
    if (inTransaction_) return !requestFailed_; // a transaction that failed takes no more
    if ((!conn_ || PQstatus(conn_) != CONNECTION_OK) && !Reconnect()) {
        requestFailed_ = true;
        return false;
    }
    inTransaction_ = Plain("BEGIN").Ok();
    if (!inTransaction_) requestFailed_ = true;
    return inTransaction_;
}

bool PostgresGameStore::CommitGroup() {
    bool committed = Healthy() && !requestFailed_;
    if (inTransaction_) {
        Result end = Plain(committed ? "COMMIT" : "ROLLBACK");
        // A transaction that failed inside answers COMMIT with ROLLBACK.
        committed = committed && end.Ok() && std::strcmp(PQcmdStatus(end.Raw()), "COMMIT") == 0;
        if (!end.Ok()) lastFailed_ = true;
    }
    inGroup_ = inTransaction_ = false;
    // Told before the answer goes out: a client that saw its write done finds it in any process's
    // next ranking.
    if (committed && rankingWritten_ && feed_) feed_->Announce();
    rankingWritten_ = false;
    return committed;
}

std::optional<uint64_t> PostgresGameStore::ChangeToken() {
    return feed_ ? feed_->Token() : std::nullopt;
}

namespace {
// The feed's connections, like the workers': the primary only, and a dead link noticed in seconds.
const char* const kFeedKeys[] = {"connect_timeout",
                                 "fallback_application_name",
                                 "target_session_attrs",
                                 "keepalives",
                                 "keepalives_idle",
                                 "keepalives_interval",
                                 "keepalives_count",
                                 "dbname",
                                 nullptr};

std::array<const char*, 9> FeedValues(const std::string& connection) {
    return {"2", "marrowgate-server", "read-write", "1", "5", "2", "2", connection.c_str(), nullptr};
}
} // namespace

std::shared_ptr<PostgresGameStore::RankingFeed>
PostgresGameStore::RankingFeed::For(const std::string& connection) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<RankingFeed>> feeds;
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<RankingFeed> feed = feeds[connection].lock();
    if (!feed) {
        feed = std::make_shared<RankingFeed>(connection);
        feeds[connection] = feed;
    }
    return feed;
}

PostgresGameStore::RankingFeed::RankingFeed(std::string connection) : connection_(std::move(connection)) {
    thread_ = std::thread([this] { Run(); });
}

PostgresGameStore::RankingFeed::~RankingFeed() {
    stop_ = true;
    thread_.join();
}

std::optional<uint64_t> PostgresGameStore::RankingFeed::Token() {
    if (!listening_) return std::nullopt;
    // A notification already on its way is read now, not at the listener's next wake-up.
    std::lock_guard<std::mutex> lock(mutex_);
    if (conn_) Drain();
    return token_.load();
}

void PostgresGameStore::RankingFeed::Announce() {
    ++token_; // this process's other workers need not wait for the notification
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (conn_) {
            Result sent(PQexec(conn_, "NOTIFY marrowgate_ranking"));
            if (sent.Ok()) return;
        }
    }
    // The feed is between connections: a connection of its own, so that the others still hear it.
    PGconn* once = PQconnectdbParams(kFeedKeys, FeedValues(connection_).data(), 1);
    if (PQstatus(once) == CONNECTION_OK) PQclear(PQexec(once, "NOTIFY marrowgate_ranking"));
    PQfinish(once);
}

bool PostgresGameStore::RankingFeed::Drain() {
    if (!PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK) return false;
    bool news = false;
    while (PGnotify* note = PQnotifies(conn_)) {
        PQfreemem(note);
        news = true;
    }
    if (news) ++token_;
    return true;
}

void PostgresGameStore::RankingFeed::Run() {
    constexpr int kPollMs = 100;
    while (!stop_) {
        PGconn* conn = PQconnectdbParams(kFeedKeys, FeedValues(connection_).data(), 1);
        // A notification needs no flush to disk: it is of no use after a crash. Without one, a
        // NOTIFY holds the lock that every notifying commit takes only for a moment.
        PGresult* listen = PQstatus(conn) == CONNECTION_OK
                               ? PQexec(conn, "SET synchronous_commit = off; LISTEN marrowgate_ranking")
                               : nullptr;
        bool ok = listen && PQresultStatus(listen) == PGRES_COMMAND_OK;
        PQclear(listen);
        if (ok) {
            std::lock_guard<std::mutex> lock(mutex_);
            conn_ = conn;
            // Whatever was written while nobody listened is news too.
            ++token_;
            listening_ = true;
        }
        while (ok && !stop_) {
            pollfd ready{PQsocket(conn), POLLIN, 0};
            poll(&ready, 1, kPollMs);
            std::lock_guard<std::mutex> lock(mutex_);
            ok = Drain();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            listening_ = false;
            conn_ = nullptr;
        }
        PQfinish(conn);
        for (int waited = 0; !stop_ && waited < 500; waited += kPollMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

bool PostgresGameStore::Ping() {
    // As it goes through Run, it can also restore a lost connection, and its success clears
    // lastFailed_.
    return Run("ping", {}).Ok();
}

bool PostgresGameStore::PingWithin(int deadlineMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string ignored;
        if (!Connect(ignored) || !PrepareAll(ignored)) {
            Close();
            return false;
        }
    }
    if (!PQsendQueryPrepared(conn_, "ping", 0, nullptr, nullptr, nullptr, 0)) {
        Close();
        return false;
    }
    bool answered = false;
    for (;;) {
        if (!PQconsumeInput(conn_)) break;
        while (!PQisBusy(conn_)) {
            PGresult* next = PQgetResult(conn_);
            if (!next) return answered; // every result read
            answered = Result(next).Ok();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{PQsocket(conn_), POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    }
    // No answer in time: this connection may still deliver the late one, so it goes.
    Close();
    return false;
}

bool PostgresGameStore::CreateAccount(int32_t osType, std::string& accountID, std::string& friendID) {
    if (!BeginWrite()) return false;
    // A unique constraint decides; a collision (or a serialization failure) draws fresh IDs.
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        const std::string account = MakeAccountID();
        const std::string friendCode = MakeFriendID();
        if (account.empty() || friendCode.empty()) return false;
        Result result = Run("insert_player", {Sha256Hex(account), friendCode, std::to_string(osType), Now()});
        if (result.Ok() && result.Rows() == 1 && result.Int(0, 0) > 0) {
            accountID = account;
            friendID = friendCode;
            return true;
        }
        if (!result.Ok() && result.State() != kUniqueViolation && !IsRetryable(result.State())) return false;
    }
    requestFailed_ = true;
    return false;
}

bool PostgresGameStore::SetAvatarInfo(const std::string& accountID, const std::string& nickname,
                                      int32_t avatarType) {
    if (!BeginWrite()) return false;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        Result result = Run("update_avatar", {Sha256Hex(accountID), nickname, std::to_string(avatarType)});
        if (result.Ok()) {
            const bool updated = result.Affected() == 1;
            rankingWritten_ = rankingWritten_ || updated;
            return updated;
        }
        if (!IsRetryable(result.State())) return false;
    }
    requestFailed_ = true;
    return false;
}

std::optional<PlayerProfile> PostgresGameStore::FindByFriendID(const std::string& friendID) {
    Result result = Run("find_friend", {friendID});
    // An unknown ID and a failed query both give nullopt; after a failed query CommitGroup returns
    // false as well.
    if (!result.Ok() || result.Rows() != 1) return std::nullopt;
    PlayerProfile profile;
    profile.friendID = result.Text(0, 0);
    profile.nickname = result.Text(0, 1);
    profile.avatarType = result.Int(0, 2);
    // 0 means that the player has no best time yet, by the COALESCE in the query.
    profile.bestTime = result.Int(0, 3);
    return profile;
}

bool PostgresGameStore::SubmitScore(const std::string& accountID, int32_t score, int32_t firstTime,
                                    int32_t coinCount) {
    if (!BeginWrite()) return false;
    const std::string key = MakeAccountID(); // the request key: 128 random bits
    if (key.empty()) return false;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        Result result =
            Run("submit_score", {Sha256Hex(accountID), std::to_string(score), std::to_string(firstTime),
                                 std::to_string(coinCount), Now(), key});
        if (result.Ok()) {
            const bool stored = result.Rows() == 1 && result.Int(0, 0) > 0;
            rankingWritten_ = rankingWritten_ || (stored && result.Int(0, 1) > 0);
            return stored;
        }
        if (!IsRetryable(result.State())) return false;
    }
    requestFailed_ = true;
    return false;
}

bool PostgresGameStore::RecordAppIconClick(int32_t screenType, int32_t appNo, int32_t osType) {
    if (!BeginWrite()) return false;
    const std::string key = MakeAccountID();
    if (key.empty()) return false;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        Result result = Run("insert_click", {std::to_string(screenType), std::to_string(appNo),
                                             std::to_string(osType), Now(), key});
        if (result.Ok()) return true;
        if (!IsRetryable(result.State())) return false;
    }
    requestFailed_ = true;
    return false;
}

// Serves both rankings, so their queries must select friend ID, nickname, avatar and value in this
// order. An empty list means either no ranked players or a failed query.
std::vector<RankingRow> PostgresGameStore::Ranking(const char* name, int limit) {
    std::vector<RankingRow> rows;
    Result result = Run(name, {std::to_string(limit)});
    if (!result.Ok()) return rows;
    for (int i = 0; i < result.Rows(); ++i) {
        RankingRow row;
        row.friendID = result.Text(i, 0);
        row.nickname = result.Text(i, 1);
        row.avatarType = result.Int(i, 2);
        row.score = result.Int(i, 3);
        // The rank is the row's position. Equal values do not share a rank: the sequence number in
        // the ORDER BY puts whoever reached the value first ahead.
        row.rank = i + 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<RankingRow> PostgresGameStore::TimeRanking(int limit) {
    return Ranking("time_ranking", limit);
}

std::vector<RankingRow> PostgresGameStore::CoinRanking(int limit) {
    return Ranking("coin_ranking", limit);
}

// Gives 0 for a player without a first time, and nullopt for an unknown account or a failed query.
std::optional<int32_t> PostgresGameStore::FirstTimeOf(const std::string& accountID) {
    Result result = Run("first_time", {Sha256Hex(accountID)});
    if (!result.Ok() || result.Rows() != 1) return std::nullopt;
    return result.Int(0, 0);
}

// Counts the players ahead and adds 1, comparing time first and sequence number second, as the
// ranking does. Among (31, 9), (35, 4) and (35, 8) the last has two smaller pairs and gets rank 3.
// A player without a best time yields no row, hence nullopt.
std::optional<int32_t> PostgresGameStore::TimeRankOf(const std::string& accountID) {
    Result result = Run("time_rank", {Sha256Hex(accountID)});
    if (!result.Ok() || result.Rows() != 1) return std::nullopt;
    return result.Int(0, 0);
}

ModerationResult PostgresGameStore::Moderate(std::initializer_list<const char*> statements,
                                             const std::string& friendID) {
    // Rare and run by hand: plain parameterised statements, not the prepared set.
    const char* values[] = {friendID.c_str()};
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        if (!conn_ || !Plain("BEGIN").Ok()) return ModerationResult::Failed;
        bool ok = true;
        long changed = 0;
        std::string state;
        for (const char* sql : statements) {
            Result result(PQexecParams(conn_, sql, 1, nullptr, values, nullptr, nullptr, 0));
            ok = result.Ok();
            state = result.State();
            changed = result.Affected();
            if (!ok) break;
        }
        if (ok && changed > 0) {
            Result commit = Plain("COMMIT");
            if (commit.Ok()) return ModerationResult::Done;
            state = commit.State();
            ok = false;
        } else {
            Plain("ROLLBACK");
        }
        if (ok) return ModerationResult::UnknownPlayer;
        if (!IsRetryable(state)) return ModerationResult::Failed;
    }
    return ModerationResult::Failed;
}

ModerationResult PostgresGameStore::RemoveScores(const std::string& friendID) {
    return Moderate(
        {"DELETE FROM score_submissions WHERE player_id = (SELECT id FROM players WHERE friend_id = $1)",
         "UPDATE players SET best_time = NULL, best_time_seq = NULL, first_time = NULL, coins = 0,"
         " coins_seq = NULL WHERE friend_id = $1"},
        friendID);
}

ModerationResult PostgresGameStore::ResetNickname(const std::string& friendID) {
    return Moderate({"UPDATE players SET nickname = '' WHERE friend_id = $1"}, friendID);
}

ModerationResult PostgresGameStore::RemovePlayer(const std::string& friendID) {
    return Moderate(
        {"DELETE FROM score_submissions WHERE player_id = (SELECT id FROM players WHERE friend_id = $1)",
         "DELETE FROM players WHERE friend_id = $1"},
        friendID);
}
