/*
 * Keeps players, their scores and icon clicks in one SQLite database through a single connection.
 * Open restricts the file's mode, sets the connection up, creates or upgrades the schema and
 * prepares the long-lived statements; the store's calls then bind, step and reset them. Accounts
 * are looked up by the SHA-256 of their ID. Between BeginGroup and CommitGroup writes share one
 * transaction, and a write's success there is provisional until CommitGroup returns true. The
 * connection is opened without SQLite's own mutex and the statements are shared by the methods, so
 * two threads must not use one store at the same time.
 */
#include "server/SqliteGameStore.h"

#include "server/IdGenerator.h"
#include "server/Sha256.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace {
// How long a statement waits for another connection's write lock.
constexpr int kBusyTimeoutMs = 5000;

// The database holds every player's account hash: only the server's user may read it. A new file is
// made 0600 before SQLite sees it (SQLite gives its -wal and -shm the main file's mode), and files left
// readable by an older server are tightened. Only paths are used on a file that exists: closing any
// descriptor of it would drop the locks this process's other connections hold on it.
bool KeepPrivate(const std::string& path, std::string& error) {
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return true;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // O_EXCL makes this fail if the file has appeared since the stat, so no descriptor of an
        // existing database is opened and closed here. SQLite accepts the resulting empty file as
        // a new database.
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // The mask picks out the group and other bits: 0644 gives 0044 and is tightened, 0600
        // gives 0 and is left alone.
        if (fd >= 0) close(fd); // otherwise SQLite's own open says why
    } else if ((info.st_mode & 0077) != 0 && chmod(path.c_str(), 0600) != 0) {
        error = "cannot make " + path + " private (chmod 0600)";
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string companion = path + suffix;
        if (stat(companion.c_str(), &info) == 0 && (info.st_mode & 0077) != 0) chmod(companion.c_str(), 0600);
    }
    return true;
}

// SQLite's memory statistics take a process-wide mutex on every allocation, and nothing here reads
// them. Only possible before SQLite's first use in the process; later it is refused, harmlessly.
void SkipMemoryStatistics() {
    // A static's initialiser runs once per process, however many stores are opened and from
    // whichever threads.
    [[maybe_unused]] static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

// Resets a statement on every path out of the scope that used it.
class StatementScope {
public:
    explicit StatementScope(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementScope() {
        // The reset ends the statement's read or write and makes it ready to step again. It leaves
        // the parameters bound, so they are cleared separately and no value carries over to the
        // next use.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

private:
    sqlite3_stmt* statement_;
};

void BindText(sqlite3_stmt* s, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy. Callers pass temporaries such as the result
    // of Sha256Hex, which are gone before the statement is stepped.
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    // A NULL column becomes an empty string. The length is asked for after the text, since
    // fetching the text may convert the value and change its size.
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, column))
                : std::string();
}

// For statements that return no rows: a row counts as failure here, just as an error does.
bool StepDone(sqlite3_stmt* s) {
    StatementScope scope(s);
    return sqlite3_step(s) == SQLITE_DONE;
}

// The _seq columns hold the id of the submission that set the value, so equal results rank by who
// got there first. The two partial indexes have the same conditions and order as the ranking
// queries in Open; change them together.
const char* const kSchemaV1[] = {
    "CREATE TABLE players ("
    " id INTEGER PRIMARY KEY,"
    " account_hash TEXT NOT NULL UNIQUE," // SHA-256 of the account ID; the ID itself is never kept
    " friend_id TEXT NOT NULL UNIQUE,"
    " os_type INTEGER NOT NULL,"
    " nickname TEXT NOT NULL DEFAULT '',"
    " avatar_type INTEGER NOT NULL DEFAULT 0,"
    " best_time INTEGER," // NULL: no time yet
    " best_time_seq INTEGER,"
    " first_time INTEGER,"
    " coins INTEGER NOT NULL DEFAULT 0,"
    " coins_seq INTEGER,"
    " created_at INTEGER NOT NULL)",
    "CREATE INDEX players_by_time ON players(best_time, best_time_seq) WHERE best_time IS NOT NULL",
    "CREATE INDEX players_by_coins ON players(coins DESC, coins_seq) WHERE coins > 0",
    "CREATE TABLE score_submissions ("
    " id INTEGER PRIMARY KEY,"
    " player_id INTEGER NOT NULL REFERENCES players(id),"
    " score INTEGER NOT NULL,"
    " first_time INTEGER NOT NULL,"
    " coins INTEGER NOT NULL,"
    " submitted_at INTEGER NOT NULL)",
    "CREATE TABLE app_icon_clicks ("
    " id INTEGER PRIMARY KEY,"
    " screen_type INTEGER NOT NULL,"
    " app_no INTEGER NOT NULL,"
    " os_type INTEGER NOT NULL,"
    " clicked_at INTEGER NOT NULL)",
};
} // namespace

SqliteGameStore::~SqliteGameStore() {
    Close();
}

bool SqliteGameStore::Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // SQLite allocates the message, so it is copied before being given back to sqlite3_free, which
    // accepts null.
    error = message ? message : "sqlite error";
    sqlite3_free(message);
    return false;
}

bool SqliteGameStore::Prepare(const char* sql, sqlite3_stmt** statement, std::string& error) {
    // The PERSISTENT flag tells SQLite that the statement will be kept for long and used often.
    // Close must finalize whatever is prepared here.
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK)
        return true;
    error = sqlite3_errmsg(db_);
    return false;
}

int SqliteGameStore::SchemaVersion() {
    sqlite3_stmt* s = nullptr;
    // Prepared afresh on each call because CreateSchema needs it before Open has prepared the kept
    // statements. A failure gives -1, which no database made here carries.
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &s, nullptr) != SQLITE_OK) return -1;
    const int version = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return version;
}

bool SqliteGameStore::CreateSchema(std::string& error) {
    // The write lock is taken before the version is read, so two processes starting on the same
    // new file cannot both find version 0 and create the tables. The version is stored in the
    // database file and commits together with the tables.
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    const int version = SchemaVersion();
    // A new file reports 0. It gets the tables and then the current version number; a file at
    // version 1 gets only the new number.
    if (version == 0) {
        for (const char* sql : kSchemaV1)
            if (!Exec(sql, error)) {
                // The rollback writes to a separate string so that the caller still sees why the
                // schema statement failed.
                std::string ignored;
                Exec("ROLLBACK", ignored);
                return false;
            }
    }
    // Version 2 added request keys for a store that sends a write again after losing its answer; one
    // file is never in that position, so its tables stay as they were.
    if (version >= 0 && version < kSchemaVersion && !Exec("PRAGMA user_version = 2", error)) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
        return false;
    }
    if (version > kSchemaVersion || version < 0) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
        error = "database schema version " + std::to_string(version) + " is newer than this server knows";
        return false;
    }
    return Exec("COMMIT", error);
}

bool SqliteGameStore::Open(const std::string& path, bool fullSync, std::string& error) {
    // Makes Open usable again on a store that is already open; the statements belong to the old
    // connection and must go with it.
    Close();
    if (!KeepPrivate(path, error)) return false;
    // Has to come before sqlite3_open_v2, which initialises the library and ends the time when it
    // can be configured.
    SkipMemoryStatistics();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. It holds the error
        // message and still has to be closed, so the message is copied first.
        error = db_ ? sqlite3_errmsg(db_) : "cannot open database";
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // With WAL, FULL syncs the log at every commit, while NORMAL may lose the latest commits in a
    // power cut but keeps the database consistent. Foreign keys are a setting of the connection,
    // not of the file, so they are turned on at each Open.
    if (!Exec("PRAGMA journal_mode = WAL", error) ||
        !Exec(fullSync ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL", error) ||
        !Exec("PRAGMA foreign_keys = ON", error) || !CreateSchema(error)) {
        Close();
        return false;
    }
    // The chain stops at the first statement that fails, leaving its message in error; the later
    // pointers stay null and Close finalizes the earlier ones.
    const bool prepared =
        Prepare("INSERT INTO players (account_hash, friend_id, os_type, created_at) VALUES (?1, ?2, ?3, ?4)",
                &insertPlayer_, error) &&
        Prepare("UPDATE players SET nickname = ?2, avatar_type = ?3 WHERE account_hash = ?1", &updateAvatar_,
                error) &&
        Prepare("SELECT friend_id, nickname, avatar_type, COALESCE(best_time, 0) FROM players WHERE "
                "friend_id = ?1",
                &findByFriend_, error) &&
        Prepare("SELECT id FROM players WHERE account_hash = ?1", &findPlayerId_, error) &&
        Prepare("INSERT INTO score_submissions (player_id, score, first_time, coins, submitted_at)"
                " VALUES (?1, ?2, ?3, ?4, ?5)",
                &insertSubmission_, error) &&
        // SET expressions see the row as it was, so each CASE compares with the old best.
        Prepare("UPDATE players SET"
                " best_time = CASE WHEN ?2 > 0 AND (best_time IS NULL OR ?2 < best_time) THEN ?2 ELSE "
                "best_time END,"
                " best_time_seq = CASE WHEN ?2 > 0 AND (best_time IS NULL OR ?2 < best_time) THEN ?5"
                " ELSE best_time_seq END,"
                " first_time = CASE WHEN first_time IS NULL AND ?3 > 0 THEN ?3 ELSE first_time END,"
                " coins = CASE WHEN ?4 > coins THEN ?4 ELSE coins END,"
                " coins_seq = CASE WHEN ?4 > coins THEN ?5 ELSE coins_seq END"
                " WHERE id = ?1",
                &updateScore_, error) &&
        Prepare(
            "INSERT INTO app_icon_clicks (screen_type, app_no, os_type, clicked_at) VALUES (?1, ?2, ?3, ?4)",
            &insertClick_, error) &&
        Prepare("SELECT friend_id, nickname, avatar_type, best_time FROM players WHERE best_time IS NOT NULL"
                " ORDER BY best_time, best_time_seq LIMIT ?1",
                &timeRanking_, error) &&
        Prepare("SELECT friend_id, nickname, avatar_type, coins FROM players WHERE coins > 0"
                " ORDER BY coins DESC, coins_seq LIMIT ?1",
                &coinRanking_, error) &&
        Prepare("SELECT COALESCE(first_time, 0) FROM players WHERE account_hash = ?1", &firstTime_, error) &&
        Prepare("SELECT (SELECT COUNT(*) FROM players p WHERE p.best_time IS NOT NULL AND"
                " (p.best_time, p.best_time_seq) < (me.best_time, me.best_time_seq)) + 1"
                " FROM players me WHERE me.account_hash = ?1 AND me.best_time IS NOT NULL",
                &timeRank_, error) &&
        Prepare("PRAGMA data_version", &dataVersion_, error) && Prepare("BEGIN IMMEDIATE", &begin_, error) &&
        Prepare("COMMIT", &commit_, error) && Prepare("ROLLBACK", &rollback_, error) &&
        Prepare("SAVEPOINT write", &savepoint_, error) && Prepare("RELEASE write", &release_, error) &&
        Prepare("ROLLBACK TO write", &rollbackTo_, error);
    if (!prepared) {
        Close();
        return false;
    }
    return true;
}

void SqliteGameStore::Close() {
    // Each kept statement must be in this list: sqlite3_close refuses to close a connection that
    // still has unfinalized statements. Finalizing null does nothing, so this also works after a
    // half-finished Open or a second Close.
    for (sqlite3_stmt** s :
         {&insertPlayer_, &updateAvatar_, &findByFriend_, &findPlayerId_, &insertSubmission_, &updateScore_,
          &insertClick_, &timeRanking_, &coinRanking_, &firstTime_, &timeRank_, &dataVersion_, &begin_,
          &commit_, &rollback_, &savepoint_, &release_, &rollbackTo_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    // Closing rolls back a transaction that is still open, so the writes of an uncommitted group
    // are lost.
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    inGroup_ = false;
}

bool SqliteGameStore::BeginWrite() {
    // BEGIN cannot be nested, so inside a group the write gets a savepoint instead. After a true
    // result, EndWrite must follow on every path.
    return StepDone(inGroup_ ? savepoint_ : begin_);
}

bool SqliteGameStore::EndWrite(bool ok) {
    if (inGroup_) {
        // ROLLBACK TO undoes the write but leaves the savepoint open, so the release is needed
        // after success and failure alike.
        if (!ok) StepDone(rollbackTo_);
        StepDone(release_);
        return ok;
    }
    if (ok && StepDone(commit_)) return true;
    // Reached when the write or its commit failed. Without it the transaction could stay open and
    // the next BEGIN would be refused.
    StepDone(rollback_);
    return false;
}

bool SqliteGameStore::PingWithin(int deadlineMs) {
    // An open group already holds the write lock, so there is nothing to try, and a BEGIN inside
    // it would fail.
    if (!db_ || inGroup_) return db_ != nullptr;
    // The shorter wait applies to the whole connection, so the usual one is put back whether or
    // not the lock was obtained.
    sqlite3_busy_timeout(db_, deadlineMs);
    const bool answered = StepDone(begin_);
    if (answered) StepDone(rollback_);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return answered;
}

bool SqliteGameStore::BeginGroup() {
    if (!db_ || inGroup_) return false;
    // BEGIN IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // at the group's first write.
    inGroup_ = StepDone(begin_);
    return inGroup_;
}

bool SqliteGameStore::CommitGroup() {
    if (!inGroup_) return false;
    // Cleared before the commit, so the group is over whatever the outcome. On false its writes
    // are rolled back, including those that had returned true.
    inGroup_ = false;
    if (StepDone(commit_)) return true;
    StepDone(rollback_);
    return false;
}

std::optional<uint64_t> SqliteGameStore::ChangeToken() {
    if (!db_) return std::nullopt;
    // data_version changes when another connection commits, not when this one does. Tokens can be
    // compared only with others from the same connection, so one kept from before a new Open means
    // nothing.
    StatementScope scope(dataVersion_);
    if (sqlite3_step(dataVersion_) != SQLITE_ROW) return std::nullopt;
    return static_cast<uint64_t>(sqlite3_column_int64(dataVersion_, 0));
}

std::optional<int32_t> SqliteGameStore::TimeRankOf(const std::string& accountID) {
    if (!db_) return std::nullopt;
    // The query counts the players strictly ahead by time, then by sequence, and adds one. Among
    // (4200, 7), (4200, 12) and (5000, 3), the player with (4200, 12) has rank 2. An unknown
    // account or one without a time yields no row, hence nullopt.
    StatementScope scope(timeRank_);
    BindText(timeRank_, 1, Sha256Hex(accountID));
    if (sqlite3_step(timeRank_) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int(timeRank_, 0);
}

bool SqliteGameStore::CreateAccount(int32_t osType, std::string& accountID, std::string& friendID) {
    if (!db_) return false;
    // A friend ID can collide; a few fresh draws make that vanishingly unlikely to fail.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string account = MakeAccountID();
        const std::string friendCode = MakeFriendID();
        if (account.empty() || friendCode.empty()) return false;
        // Declared inside the loop so that the statement is reset and its bindings cleared before
        // the next attempt.
        StatementScope scope(insertPlayer_);
        BindText(insertPlayer_, 1, Sha256Hex(account));
        BindText(insertPlayer_, 2, friendCode);
        sqlite3_bind_int(insertPlayer_, 3, osType);
        sqlite3_bind_int64(insertPlayer_, 4, static_cast<sqlite3_int64>(std::time(nullptr)));
        const int rc = sqlite3_step(insertPlayer_);
        if (rc == SQLITE_DONE) {
            // The caller's strings are set only on success. This is the one time the account ID
            // leaves the store, which keeps just its hash.
            accountID = account;
            friendID = friendCode;
            return true;
        }
        // Only a broken constraint, such as a duplicate, is worth a new draw; a busy or failing
        // database ends the attempts. The comparison relies on SQLite's primary result codes: with
        // extended codes switched on, a duplicate would come back as another number and not be
        // retried.
        if (rc != SQLITE_CONSTRAINT) return false;
    }
    return false;
}

bool SqliteGameStore::SetAvatarInfo(const std::string& accountID, const std::string& nickname,
                                    int32_t avatarType) {
    if (!db_) return false;
    StatementScope scope(updateAvatar_);
    BindText(updateAvatar_, 1, Sha256Hex(accountID));
    BindText(updateAvatar_, 2, nickname);
    sqlite3_bind_int(updateAvatar_, 3, avatarType);
    // An UPDATE that matches no row also ends in SQLITE_DONE, so the change count tells an unknown
    // account apart. SQLite counts matched rows, so saving the same values again still succeeds.
    return sqlite3_step(updateAvatar_) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

std::optional<PlayerProfile> SqliteGameStore::FindByFriendID(const std::string& friendID) {
    if (!db_) return std::nullopt;
    StatementScope scope(findByFriend_);
    BindText(findByFriend_, 1, friendID);
    if (sqlite3_step(findByFriend_) != SQLITE_ROW) return std::nullopt;
    PlayerProfile profile;
    profile.friendID = ColumnText(findByFriend_, 0);
    profile.nickname = ColumnText(findByFriend_, 1);
    profile.avatarType = sqlite3_column_int(findByFriend_, 2);
    // The query turns a missing time into 0, so 0 means that the player has no time yet.
    profile.bestTime = sqlite3_column_int(findByFriend_, 3);
    return profile;
}

bool SqliteGameStore::SubmitScore(const std::string& accountID, int32_t score, int32_t firstTime,
                                  int32_t coinCount) {
    // The lookup and both writes share one transaction or savepoint, so a submission is not kept
    // without its update of the player, and the player cannot be removed in between.
    if (!db_ || !BeginWrite()) return false;
    bool ok = false;
    sqlite3_int64 playerId = 0;
    {
        // The inner blocks reset each statement before EndWrite ends the transaction. An unknown
        // account leaves ok false, which skips both writes and rolls back.
        StatementScope scope(findPlayerId_);
        BindText(findPlayerId_, 1, Sha256Hex(accountID));
        if (sqlite3_step(findPlayerId_) == SQLITE_ROW) {
            playerId = sqlite3_column_int64(findPlayerId_, 0);
            ok = true;
        }
    }
    sqlite3_int64 sequence = 0;
    if (ok) {
        StatementScope scope(insertSubmission_);
        sqlite3_bind_int64(insertSubmission_, 1, playerId);
        sqlite3_bind_int(insertSubmission_, 2, score);
        sqlite3_bind_int(insertSubmission_, 3, firstTime);
        sqlite3_bind_int(insertSubmission_, 4, coinCount);
        sqlite3_bind_int64(insertSubmission_, 5, static_cast<sqlite3_int64>(std::time(nullptr)));
        ok = sqlite3_step(insertSubmission_) == SQLITE_DONE;
        // Must be read before any other insert on this connection. The new row's id serves as the
        // sequence number that breaks ties in the rankings.
        sequence = sqlite3_last_insert_rowid(db_);
    }
    if (ok) {
        // Lower times and higher coin counts win, and each value moves independently. With a best
        // of 5000 and 30 coins, submission 12 with score 4200 and 30 coins sets the time to 4200
        // with sequence 12, but leaves the coins and their older sequence, since 30 is not more
        // than 30. A score of 0 or less is logged without counting as a time; first_time is filled
        // once and then kept.
        StatementScope scope(updateScore_);
        sqlite3_bind_int64(updateScore_, 1, playerId);
        sqlite3_bind_int(updateScore_, 2, score);
        sqlite3_bind_int(updateScore_, 3, firstTime);
        sqlite3_bind_int(updateScore_, 4, coinCount);
        sqlite3_bind_int64(updateScore_, 5, sequence);
        ok = sqlite3_step(updateScore_) == SQLITE_DONE;
    }
    return EndWrite(ok);
}

bool SqliteGameStore::RecordAppIconClick(int32_t screenType, int32_t appNo, int32_t osType) {
    if (!db_) return false;
    // A single INSERT is atomic by itself, so it needs no BeginWrite; within a group it joins the
    // open transaction.
    StatementScope scope(insertClick_);
    sqlite3_bind_int(insertClick_, 1, screenType);
    sqlite3_bind_int(insertClick_, 2, appNo);
    sqlite3_bind_int(insertClick_, 3, osType);
    sqlite3_bind_int64(insertClick_, 4, static_cast<sqlite3_int64>(std::time(nullptr)));
    return sqlite3_step(insertClick_) == SQLITE_DONE;
}

// Both ranking queries must return friend ID, nickname, avatar type and value in this order,
// because the columns are read by position.
std::vector<RankingRow> SqliteGameStore::Ranking(sqlite3_stmt* statement, int limit) {
    std::vector<RankingRow> rows;
    if (!db_) return rows;
    StatementScope scope(statement);
    // SQLite treats a negative LIMIT as no limit at all, while 0 gives no rows.
    sqlite3_bind_int(statement, 1, limit);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        RankingRow row;
        row.friendID = ColumnText(statement, 0);
        row.nickname = ColumnText(statement, 1);
        row.avatarType = sqlite3_column_int(statement, 2);
        row.score = sqlite3_column_int(statement, 3);
        // The rank is the position in the sorted result, counted from 1. Players with equal values
        // get different ranks, in the order of their sequence numbers, which agrees with
        // TimeRankOf.
        row.rank = static_cast<int32_t>(rows.size() + 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<RankingRow> SqliteGameStore::TimeRanking(int limit) {
    return Ranking(timeRanking_, limit);
}

std::vector<RankingRow> SqliteGameStore::CoinRanking(int limit) {
    return Ranking(coinRanking_, limit);
}

std::optional<int32_t> SqliteGameStore::FirstTimeOf(const std::string& accountID) {
    if (!db_) return std::nullopt;
    StatementScope scope(firstTime_);
    BindText(firstTime_, 1, Sha256Hex(accountID));
    if (sqlite3_step(firstTime_) != SQLITE_ROW) return std::nullopt;
    // 0 stands for a known player without a first time; an unknown account has already returned
    // nullopt.
    return sqlite3_column_int(firstTime_, 0);
}

ModerationResult SqliteGameStore::Moderate(std::initializer_list<const char*> statements,
                                           const std::string& friendID) {
    std::string error;
    // Opens its own transaction rather than going through BeginWrite, so it returns Failed while a
    // group is open.
    if (!db_ || !Exec("BEGIN IMMEDIATE", error)) return ModerationResult::Failed;
    bool ok = true;
    int changed = 0;
    for (const char* sql : statements) {
        sqlite3_stmt* statement = nullptr;
        ok = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK;
        if (ok) {
            BindText(statement, 1, friendID);
            ok = sqlite3_step(statement) == SQLITE_DONE;
            // Overwritten by each statement, so the one that touches the players row must come
            // last. Clearing a player with three submissions gives 3, then 1; with no submissions
            // 0, then 1. Both are Done, while an unknown friend ID ends on 0.
            changed = sqlite3_changes(db_);
        }
        // Finalized on success and failure alike, before the transaction ends; after a failed
        // prepare the pointer is null and this does nothing.
        sqlite3_finalize(statement);
        if (!ok) break;
    }
    if (!ok || changed == 0) {
        Exec("ROLLBACK", error);
        return ok ? ModerationResult::UnknownPlayer : ModerationResult::Failed;
    }
    return Exec("COMMIT", error) ? ModerationResult::Done : ModerationResult::Failed;
}

ModerationResult SqliteGameStore::RemoveScores(const std::string& friendID) {
    // With no best time and zero coins the player drops out of both rankings but keeps the
    // account, and the next submission can set first_time anew.
    return Moderate(
        {"DELETE FROM score_submissions WHERE player_id = (SELECT id FROM players WHERE friend_id = ?1)",
         "UPDATE players SET best_time = NULL, best_time_seq = NULL, first_time = NULL, coins = 0,"
         " coins_seq = NULL WHERE friend_id = ?1"},
        friendID);
}

ModerationResult SqliteGameStore::ResetNickname(const std::string& friendID) {
    // A matched row counts as changed even if the nickname was already cleared, so repeating the
    // call still gives Done.
    return Moderate({"UPDATE players SET nickname = '' WHERE friend_id = ?1"}, friendID);
}

ModerationResult SqliteGameStore::RemovePlayer(const std::string& friendID) {
    // The order matters: submissions refer to the player without a cascade, so with foreign keys
    // on, deleting the player first would be refused. The subquery also needs the player's row to
    // find the submissions.
    return Moderate(
        {"DELETE FROM score_submissions WHERE player_id = (SELECT id FROM players WHERE friend_id = ?1)",
         "DELETE FROM players WHERE friend_id = ?1"},
        friendID);
}
