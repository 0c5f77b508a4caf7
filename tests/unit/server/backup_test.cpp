// marrowgate-server backup: a copy of the live database taken while clients keep writing holds every
// write that was answered before it began, and passes SQLite's own check.
#include "protocol/PacketSystem.h"
#include "server/Sha256.h"
#include "server/StoreBackup.h"
#include "test_server_harness.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <mutex>

namespace {

using testserver::Exchange;
using testserver::ServerProcess;

// Runs the program with args; its exit status and what it wrote.
int RunProgram(const std::vector<std::string>& args, std::string& output) {
    // Each argument is put in single quotes for the shell, so spaces are fine but an argument must
    // not contain a single quote itself.
    std::string command = testserver::ServerProgram();
    for (const std::string& a : args) command += " '" + a + "'";
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The output was read to its end first, so the program cannot block on a full pipe while
    // pclose waits for it. The -1 above, for a pipe that did not open, is no exit status a program
    // can give.
    return WEXITSTATUS(pclose(pipe));
}

// Returns the first column of the first row as text, or an empty string when the statement does
// not prepare, gives no row or gives NULL. Finalizing a null statement is harmless, so one exit
// serves each case.
std::string FirstValue(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
        sqlite3_column_text(s, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return value;
}

TEST(BackupTest, CopyUnderWriteLoadHoldsEveryAnsweredWrite) {
    if (access(testserver::ServerProgram().c_str(), X_OK) != 0)
        GTEST_SKIP() << "marrowgate-server is not built";
    const std::string dir = testserver::MakeTempDir();
    const std::string db = dir + "/game.db";
    ServerProcess server({"--db", db, "--http-listen", "off", "--quiet"});
    ASSERT_GT(server.port(), 0) << server.output();

    // Writers make accounts until told to stop (bounded either way); each answered one is committed.
    std::mutex mutex;
    std::vector<std::string> answered; // SHA-256 of each account ID the server gave out
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&] {
            // At most 4 x 5000 = 20000 accounts, should stop never be seen.
            for (int i = 0; i < 5000 && !stop; ++i) {
                CPacketSystemReqMakeAccount make;
                make.Create(1);
                auto reply = Exchange(server.port(), make);
                CPacketSystemResMakeAccount made;
                if (!reply || !made.SetPacket(reply->data(), reply->size())) continue;
                std::lock_guard<std::mutex> lock(mutex);
                // The hash is kept because the players table is searched by account_hash below.
                answered.push_back(Sha256Hex(made.GetAccountID()));
            }
        });
    auto count = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return answered.size();
    };
    // Waits for 200 accounts, but no longer than about 6000 x 5 ms = 30 seconds.
    for (int i = 0; i < 6000 && count() < 200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<std::string> before;
    {
        // The list is copied before the backup starts. Accounts answered later may or may not be
        // in the copy, so they must not be counted as missing.
        std::lock_guard<std::mutex> lock(mutex);
        before = answered;
    }
    ASSERT_FALSE(before.empty());
    std::string output;
    const std::string copy = dir + "/copy.db";
    const int status = RunProgram({"backup", "--db", db, copy}, output);
    // The writers run through the whole backup and are joined before its status is asserted: a
    // failed ASSERT returns at once, and destroying a thread not yet joined ends the process.
    stop = true;
    for (auto& t : writers) t.join();
    ASSERT_EQ(status, 0) << output;

    // One file on its own: nothing beside it, and it opens read-only.
    EXPECT_FALSE(std::filesystem::exists(copy + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(copy + ".part"));
    sqlite3* handle = nullptr;
    // Opened without the create flag, so a copy that was never written fails here instead of
    // appearing as an empty database.
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(FirstValue(handle, "PRAGMA integrity_check"), "ok");
    sqlite3_stmt* find = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT 1 FROM players WHERE account_hash = ?1", -1, &find, nullptr),
              SQLITE_OK);
    size_t missing = 0;
    for (const std::string& hash : before) {
        sqlite3_bind_text(find, 1, hash.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(find) != SQLITE_ROW) ++missing;
        // The statement must be reset before the next hash can be bound to it; binding to one
        // still in use fails.
        sqlite3_reset(find);
    }
    sqlite3_finalize(find);
    sqlite3_close(handle);
    EXPECT_EQ(missing, 0u) << "of " << before.size() << " answered before the backup";
    server.StopWith(SIGTERM);
    std::filesystem::remove_all(dir);
}

TEST(BackupTest, RefusesWhatItCannotCopyAndLeavesNoHalfFile) {
    const std::string dir = testserver::MakeTempDir();
    std::string error;
    EXPECT_FALSE(BackupDatabase(dir + "/none.db", dir + "/copy.db", error));
    EXPECT_FALSE(std::filesystem::exists(dir + "/none.db")) << "the backup created the database it reads";
    // PostgreSQL has its own tool for this, and the message must name it.
    EXPECT_FALSE(BackupDatabase("postgresql://u@h/db", dir + "/copy.db", error));
    EXPECT_NE(error.find("pg_dump"), std::string::npos) << error;
    { std::ofstream(dir + "/junk.db") << "this is not a database, only some words in a file"; }
    // SQLite reads a file's header only on first use, so opening junk.db proves nothing; the
    // refusal has to come from a later step and still leave neither the copy nor its .part file.
    EXPECT_FALSE(BackupDatabase(dir + "/junk.db", dir + "/copy.db", error));
    EXPECT_FALSE(std::filesystem::exists(dir + "/copy.db"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/copy.db.part"));
    std::filesystem::remove_all(dir);
}

} // namespace
