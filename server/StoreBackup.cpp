/*
 * Copies a live SQLite database into a temporary file beside the destination and puts it in place
 * only once it is complete. BackupDatabase opens the source and proves it readable, CopyInto fills
 * and checks the part file, SyncFile flushes it, and a rename publishes it. That order matters: a
 * rename before the check or the sync could replace a good older backup with a bad one. A failure
 * in any of these steps leaves the destination as it was.
 */
#include "server/StoreBackup.h"

#include "server/GameStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {
struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, Closer>;

// SQLite usually returns a handle even when opening fails, so out owns it before rc is tested: the
// message is read from it and it still gets closed.
bool OpenDatabase(const std::string& path, int flags, Database& out, std::string& error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    out.reset(db);
    if (rc != SQLITE_OK) {
        error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        return false;
    }
    sqlite3_busy_timeout(db, 10000);
    return true;
}

// An SQL error, no row and a NULL all come back as an empty string, so callers must take empty as
// failure. The text is copied before finalize, which frees SQLite's buffer.
std::string FirstValue(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        if (const unsigned char* text = sqlite3_column_text(statement, 0))
            value = reinterpret_cast<const char*>(text);
    sqlite3_finalize(statement);
    return value;
}

bool SyncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// The copy, whole, at `part`.
bool CopyInto(sqlite3* source, const std::string& part, std::string& error) {
    Database target;
    if (!OpenDatabase(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, target, error)) return false;
    sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source, "main");
    if (!backup) {
        error = sqlite3_errmsg(target.get());
        return false;
    }
    // All pages in one step: one read transaction, so one moment of the database. A writer holding
    // the lock at that instant only delays the start.
    int rc = SQLITE_OK;
    // Busy and locked do not spoil the backup object, so the same one is stepped again: up to 100
    // tries with 50 ms pauses, 5 seconds of sleep on top of SQLite's own busy timeout.
    for (int attempt = 0; attempt < 100; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        error = std::string("backup: ") + sqlite3_errstr(rc);
        return false;
    }
    // One file that opens on its own, then a full check of what was written.
    char* message = nullptr;
    // A copy of a WAL database inherits that mode in its header; leaving it would make later
    // openings expect side files.
    if (sqlite3_exec(target.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, &message) != SQLITE_OK) {
        error = std::string("backup: ") + (message ? message : "journal mode");
        sqlite3_free(message);
        return false;
    }
    const std::string check = FirstValue(target.get(), "PRAGMA integrity_check");
    if (check != "ok") {
        error = "the copy fails its integrity check: " + check;
        return false;
    }
    return true;
}
} // namespace

bool BackupDatabase(const std::string& database, const std::string& file, std::string& error) {
    if (IsPostgresTarget(database)) {
        error = "the database is PostgreSQL: back it up with pg_dump (see the README)";
        return false;
    }
    // Read-only: the backup never creates a database, nor changes the live one's files.
    Database source;
    if (!OpenDatabase(database, SQLITE_OPEN_READONLY, source, error)) return false;
    // SQLite opens files lazily, so this query is the first real read and the point where a file
    // of another format shows itself. An empty database still answers "0" and passes.
    if (FirstValue(source.get(), "PRAGMA schema_version").empty()) {
        error = database + ": not a database this server can read";
        return false;
    }
    const std::string part = file + ".part";
    std::remove(part.c_str());
    // CopyInto closes its target on return, so the sync sees the finished file. SyncFile sets no
    // message, hence the one supplied below.
    if (!CopyInto(source.get(), part, error) || !SyncFile(part)) {
        if (error.empty()) error = part + ": cannot sync";
        std::remove(part.c_str());
        return false;
    }
    if (std::rename(part.c_str(), file.c_str()) != 0) {
        error = "cannot rename " + part + " to " + file;
        std::remove(part.c_str());
        return false;
    }
    return true;
}
