// The server program itself: flags, the listening line, and a clean stop on SIGINT and SIGTERM that
// keeps every committed write.
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "server/Sha256.h"
#include "test_server_harness.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using testserver::Bytes;
using testserver::RawClient;

using testserver::Exchange;
using testserver::ServerProcess;

const std::string& kServerPath = testserver::ServerProgram();

// The parameter is the number of the signal that stops the server.
class ServerProcessTest : public ::testing::TestWithParam<int> {};

// Makes an account, stores a score and stops the server by the signal, then looks in the database
// and the raw files for what was kept.
TEST_P(ServerProcessTest, StopsCleanlyAndKeepsCommittedWrites) {
    if (access(kServerPath.c_str(), X_OK) != 0) GTEST_SKIP() << "marrowgate-server is not built";
    const std::string dir = testserver::MakeTempDir();
    const std::string db = dir + "/game.db";
    std::string accountID;
    {
        // The inner block ends the server's life before the database is opened below, so the
        // checks see what it left on disk.
        ServerProcess server({"--db", db});
        ASSERT_GT(server.port(), 0) << server.output();
        CPacketSystemReqMakeAccount make;
        make.Create(1);
        auto answer = Exchange(server.port(), make);
        CPacketSystemResMakeAccount made;
        ASSERT_TRUE(answer && made.SetPacket(answer->data(), answer->size()));
        accountID = made.GetAccountID();
        CPacketScoreSendScore score;
        score.Create(accountID, 12345, 12345, 3);
        RawClient client(server.port());
        Bytes body;
        // The server speaks first on a new connection, so its opening body is read before the
        // score is sent.
        ASSERT_TRUE(client.ReadBody(body));
        client.SendBody(score.GetData(), score.GetDataSize());
        ASSERT_TRUE(client.WaitClosed()); // stored and committed before the server lets go

        const int status = server.StopWith(GetParam());
        // False if the signal's default action had killed the process, so this shows that the
        // server handled the signal and exited by itself.
        EXPECT_TRUE(WIFEXITED(status)) << server.output();
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(server.output().find("stopped"), std::string::npos);
        // One line per request, and the secret never among them.
        EXPECT_NE(server.output().find("make-account"), std::string::npos);
        EXPECT_EQ(server.output().find(accountID), std::string::npos);
    }
    sqlite3* handle = nullptr;
    // Read-only mode never creates a file, so a database that was not written fails here instead
    // of opening empty.
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(handle, "SELECT best_time, coins FROM players WHERE account_hash = ?1", -1, &s,
                       nullptr);
    // The hash is a temporary string that is gone after this statement; SQLITE_TRANSIENT makes
    // SQLite take its own copy.
    sqlite3_bind_text(s, 1, Sha256Hex(accountID).c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 12345);
    EXPECT_EQ(sqlite3_column_int(s, 1), 3);
    sqlite3_finalize(s);
    sqlite3_close(handle);
    // The secret is nowhere in the stored files.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Goes through whatever the server left in the directory, not only game.db, and compares
        // raw bytes, so it doesn't depend on the tables.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(accountID), std::string::npos) << entry.path();
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerProcessTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names the cases after their signals instead of by index.
                             return info.param == SIGINT ? std::string("SIGINT") : std::string("SIGTERM");
                         });

// Another program holds the SQLite file's write lock: /health says so within the deadline (the
// workers' pings alone never would), a write caught by it is told it failed and counted, and both
// recover once the lock goes.
TEST(ServerHealthTest, ALockedDatabaseFileIsDownAndItsTimeOutsAreCounted) {
    if (access(kServerPath.c_str(), X_OK) != 0) GTEST_SKIP() << "marrowgate-server is not built";
    const std::string dir = testserver::MakeTempDir();
    const std::string db = dir + "/game.db";
    ServerProcess server({"--db", db, "--db-timeout", "300", "--http-listen", "127.0.0.1:0", "--content-dir",
                          std::string(MG_SOURCE_DIR) + "/server/content", "--quiet"});
    ASSERT_GT(server.httpPort(), 0) << server.output();
    std::string reply;
    // The starting point: healthy, with no time-outs. The comma after the 0 marks the end of the
    // number.
    EXPECT_TRUE(testserver::WaitForReply(server.httpPort(), "/health", {"200 OK", "\"timed_out\":0,"}, reply))
        << reply;
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for its first write and
    // hold nothing here.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    CPacketSystemReqMakeAccount make;
    make.Create(1);
    bool closed = false, reset = false;
    EXPECT_FALSE(Exchange(server.port(), make, &closed, &reset));
    // The client learns of the failed write by a reset; an orderly close would look like success
    // to a client that expects no answer.
    EXPECT_TRUE(reset && !closed);
    // Exactly 1: the write above is counted once, and the failing health checks add nothing.
    EXPECT_TRUE(testserver::WaitForReply(server.httpPort(), "/health", {"503 ", "\"timed_out\":1,"}, reply))
        << reply;
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(testserver::WaitForReply(server.httpPort(), "/health", {"200 OK"}, reply)) << reply;
    // A write goes through again on the same server, so recovery needs no restart.
    EXPECT_TRUE(Exchange(server.port(), make));
    server.Kill();
    std::filesystem::remove_all(dir);
}

TEST(ServerProcessFlagsTest, BadFlagExitsWithUsage) {
    if (access(kServerPath.c_str(), X_OK) != 0) GTEST_SKIP() << "marrowgate-server is not built";
    // popen passes on standard output only, so 2>&1 brings in the error stream as well. The value
    // 0 lies just below the accepted 1..500.
    const std::string command = kServerPath + " --ranking-size 0 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    // The output is read to its end first, so the program can't block on a full pipe while pclose
    // waits. The status is the shell's, which passes on the exit code of its command.
    const int status = pclose(out);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(text.find("usage:"), std::string::npos);
}

} // namespace
