// What an operator sees of a running server: the request log (as text or one JSON object a line, with
// time, client, method, path, status, bytes and duration, never an account ID) and GET /metrics in
// Prometheus' text format.
#include "test_server_harness.h"
#include "websocket_test_client.h"

#include "protocol/PacketAvatar.h"
#include "protocol/PacketSystem.h"
#include "server/AccessLog.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using wstest::WsClient;

// Whether text is one JSON object of strings and numbers, as the log writes them.
bool IsFlatJsonObject(const std::string& text) {
    // The read position, shared by both lambdas through their reference captures.
    size_t at = 0;
    // Steps past the character even when it is the wrong one. That does no harm, as every caller
    // gives up with false on a mismatch.
    const auto expect = [&](char c) { return at < text.size() && text[at++] == c; };
    // Reads one quoted string, from its opening quote to just past the closing one.
    const auto string = [&] {
        if (!expect('"')) return false;
        while (at < text.size() && text[at] != '"') {
            const unsigned char c = static_cast<unsigned char>(text[at]);
            // Stricter than JSON itself: only printable ASCII may stand unescaped, so a raw
            // newline or a byte such as 0xe3 fails.
            if (c < 0x20 || c >= 0x7f) return false;
            if (c == '\\') {
                ++at;
                if (at >= text.size()) return false;
                if (text[at] == 'u') {
                    if (at + 4 >= text.size()) return false;
                    for (int i = 1; i <= 4; ++i)
                        if (!std::isxdigit(static_cast<unsigned char>(text[at + i]))) return false;
                    at += 4;
                } else if (std::string("\"\\/bfnrt").find(text[at]) == std::string::npos) {
                    return false;
                }
            }
            ++at;
        }
        // Also refuses a string whose text ran out before its closing quote, since expect checks
        // the length first.
        return expect('"');
    };
    if (!expect('{')) return false;
    for (;;) {
        // A name is required after the brace and after each comma, so an empty object and a
        // trailing comma are both refused.
        if (!string() || !expect(':')) return false;
        if (at < text.size() && text[at] == '"') {
            if (!string()) return false;
        } else {
            // A number is known by its characters, not its grammar. Words such as true or null and
            // nested objects match none of them, so the position doesn't move and the text is
            // refused.
            const size_t start = at;
            while (at < text.size() && std::string("-+.0123456789eE").find(text[at]) != std::string::npos)
                ++at;
            if (at == start) return false;
        }
        if (at < text.size() && text[at] == ',') {
            ++at;
            continue;
        }
        // Nothing may follow the closing brace, not even a newline; callers pass the line without
        // its end.
        return expect('}') && at == text.size();
    }
}

TEST(AccessLogFormat, TextAndJsonLinesKeepOddBytesInTheirField) {
    AccessEntry entry;
    entry.client = "127.0.0.1";
    entry.method = "GET";
    // A space, quotes, a backslash, a control byte and the first two bytes of an unfinished
    // three-byte UTF-8 character.
    entry.path = "/a \"b\"\\c\x01\xe3\x81";
    entry.status = 404;
    entry.bytes = 123;
    entry.durationMs = 1.5;
    AccessLog log;
    const int64_t when = 1798761600123; // 2027-01-01T00:00:00.123Z
    // In the text form the space, backslash and control byte become \x20, \x5c and \x01, so the
    // path stays one field between spaces. Quotes and the two high bytes pass unchanged. The kind
    // was not set, so http is its default.
    EXPECT_EQ(log.Format(entry, when),
              "2027-01-01T00:00:00.123Z 127.0.0.1 http GET /a\\x20\"b\"\\x5cc\\x01\xe3\x81 404 "
              "123 1.500ms");
    log.SetFormat(LogFormat::Json);
    const std::string json = log.Format(entry, when);
    EXPECT_EQ(json, "{\"time\":\"2027-01-01T00:00:00.123Z\",\"kind\":\"http\",\"client\":\"127.0.0.1\","
                    "\"method\":\"GET\",\"path\":\"/a \\\"b\\\"\\\\c\\u0001\\u00e3\\u0081\",\"status\":404,"
                    "\"bytes\":123,\"duration_ms\":1.500}");
    EXPECT_TRUE(IsFlatJsonObject(json)) << json;
    AccessEntry game;
    game.kind = "game";
    game.client = "::1";
    // The newline in the summary must come out as the two characters \n, or one request would
    // spread over two log lines.
    game.summary = "make-account \"x\"\nserved";
    const std::string line = log.Format(game, when);
    EXPECT_TRUE(IsFlatJsonObject(line)) << line;
    EXPECT_NE(line.find("\"event\":\"make-account \\\"x\\\"\\nserved\""), std::string::npos) << line;
}

// Returns the whole reply, headers included, or an empty string if the connection fails.
// "Connection: close" has the server end the connection, which is what ends the read loop.
std::string HttpGet(int port, const std::string& path) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        // The limit holds for each recv. A server that sends nothing for five seconds makes recv
        // fail, so the test gets what came so far instead of hanging.
        timeval timeout{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the test program.
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return reply;
}

// Sends requests over WebSocket, the game port and plain HTTP, reads the metrics while the server
// runs, then stops it and checks the log those requests left.
TEST(ServerObservability, JsonLogLinesAndMetricsOfARunningServer) {
    if (access(testserver::ServerProgram().c_str(), X_OK) != 0)
        GTEST_SKIP() << "marrowgate-server is not built";
    const std::string dir = testserver::MakeTempDir();
    testserver::ServerProcess server({"--db", dir + "/game.db", "--http-listen", "127.0.0.1:0",
                                      "--content-dir", dir, "--log-format", "json"});
    ASSERT_GT(server.httpPort(), 0) << server.output();
    CPacketSystemReqMakeAccount make;
    make.Create(1);
    auto made = WsClient(server.httpPort()).Exchange(make);
    CPacketSystemResMakeAccount account;
    ASSERT_TRUE(made && account.SetPacket(made->data(), made->size()));
    // Kept for the search of the log at the end. The avatar request below carries it too, which
    // gives the server a further chance to write it out.
    const std::string accountID = account.GetAccountID();
    CPacketAvatarSetAvatarInfo avatar;
    avatar.Create(accountID, "Quill", 2);
    // 1000 is WebSocket's code for a normal closure.
    EXPECT_EQ(WsClient(server.httpPort()).SendOnly(avatar), 1000);
    ASSERT_TRUE(testserver::Exchange(server.port(), make).has_value());
    EXPECT_EQ(HttpGet(server.httpPort(), "/health").rfind("HTTP/1.1 200", 0), 0u);

    // The query must not reach the log: the check below looks for "path":"/metrics" with the quote
    // right after the name.
    const std::string scrape = HttpGet(server.httpPort(), "/metrics?x=1");
    ASSERT_EQ(scrape.rfind("HTTP/1.1 200", 0), 0u) << scrape;
    const std::string body = scrape.substr(scrape.find("\r\n\r\n") + 4);
    // Group 1 is the metric's name, group 2 its labels with the braces, and group 4 the value.
    // Group 3 only repeats over single labels.
    const std::regex sample(
        R"re(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-z_]+="[^"\\]*",?)*\})? (-?[0-9.eE+-]+|\+Inf|NaN))re");
    std::map<std::string, std::string> types;
    std::map<std::string, double> values; // name with labels
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# HELP ", 0) == 0) continue;
        if (line.rfind("# TYPE ", 0) == 0) {
            std::istringstream words(line.substr(7));
            std::string name, type;
            words >> name >> type;
            EXPECT_TRUE(type == "counter" || type == "gauge" || type == "histogram") << line;
            // Filled while reading, so a sample is accepted only if its TYPE line came earlier in
            // the text.
            types[name] = type;
            continue;
        }
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, sample)) << line;
        std::string family = match[1];
        // A histogram declares one name but its samples carry suffixes:
        // marrowgate_request_duration_seconds_bucket belongs to
        // marrowgate_request_duration_seconds. A name that was itself declared is left as it is,
        // even if it ends in one of these.
        for (const char* suffix : {"_bucket", "_sum", "_count"})
            if (!types.count(family) && family.size() > std::strlen(suffix) &&
                family.compare(family.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
                family.erase(family.size() - std::strlen(suffix));
        EXPECT_TRUE(types.count(family)) << "no TYPE before " << line;
        // The labels are part of the key, so each labelled series keeps its own value. stod also
        // reads the +Inf and NaN that the pattern allows.
        values[match[1].str() + match[2].str()] = std::stod(match[4]);
    }
    for (const char* name :
         {"marrowgate_requests_total{kind=\"http\",result=\"200\"}",
          "marrowgate_requests_total{kind=\"ws\",result=\"served\"}",
          "marrowgate_requests_total{kind=\"game\",result=\"served\"}",
          "marrowgate_request_duration_seconds_bucket{kind=\"http\",le=\"+Inf\"}",
          "marrowgate_open_connections{port=\"http\"}", "marrowgate_open_connections{port=\"game\"}",
          "marrowgate_database_commits_total", "marrowgate_database_group_size_count"})
        EXPECT_TRUE(values.count(name)) << name << " missing from\n" << body;
    // A missing name reads as 0 through operator[], so it fails the comparison.
    EXPECT_GE(values["marrowgate_database_commits_total"], 2);
    EXPECT_GE(values["marrowgate_open_connections{port=\"http\"}"], 1) << "the scrape's own connection";

    // The log is read after the process has ended, so lines of the last requests are not missed.
    server.StopWith(SIGTERM);
    const std::string log = server.output();
    EXPECT_EQ(log.find(accountID), std::string::npos) << log;
    std::set<std::string> seen;
    std::istringstream logLines(log);
    for (std::string line; std::getline(logLines, line);) {
        // Lines that aren't JSON are passed over here. If requests were logged in another form,
        // the set compared at the end would come up short.
        if (line.empty() || line[0] != '{') continue;
        EXPECT_TRUE(IsFlatJsonObject(line)) << line;
        EXPECT_NE(line.find("\"client\":\"127.0.0.1\""), std::string::npos) << line;
        EXPECT_NE(line.find("\"duration_ms\":"), std::string::npos) << line;
        if (line.find("\"path\":\"/health\"") != std::string::npos) {
            EXPECT_NE(line.find("\"method\":\"GET\""), std::string::npos) << line;
            EXPECT_NE(line.find("\"status\":200"), std::string::npos) << line;
            EXPECT_EQ(line.find("\"bytes\":0"), std::string::npos) << line;
        }
        if (line.find("\"path\":\"/metrics\"") != std::string::npos) seen.insert("metrics");
        if (line.find("\"path\":\"/health\"") != std::string::npos) seen.insert("health");
        if (line.find("\"kind\":\"ws\"") != std::string::npos) seen.insert("ws");
        if (line.find("\"kind\":\"game\"") != std::string::npos) seen.insert("game");
    }
    // Shows that each kind was logged at least once; being a set, it says nothing of how often.
    EXPECT_EQ(seen, (std::set<std::string>{"game", "health", "metrics", "ws"})) << log;
    std::filesystem::remove_all(dir);
}

// Several game loops count into the one set of metrics: the requests of all of them, once each.
TEST(ServerObservability, MetricsAddUpTheGameLoops) {
    if (access(testserver::ServerProgram().c_str(), X_OK) != 0)
        GTEST_SKIP() << "marrowgate-server is not built";
    const std::string dir = testserver::MakeTempDir();
    testserver::ServerProcess server({"--db", dir + "/game.db", "--http-listen", "127.0.0.1:0",
                                      "--content-dir", dir, "--quiet", "--game-loops", "3", "--db-workers",
                                      "3"});
    ASSERT_GT(server.httpPort(), 0) << server.output();
    constexpr int kRequests = 30;
    CPacketSystemReqMakeAccount make;
    make.Create(1);
    // Each request is answered before the next is sent, so all 30 are finished when the metrics
    // are read.
    for (int i = 0; i < kRequests; ++i) ASSERT_TRUE(testserver::Exchange(server.port(), make).has_value());
    const std::string scrape = HttpGet(server.httpPort(), "/metrics");
    // The newlines on both sides make the match a whole line; without the last one, 30 would also
    // match 300.
    EXPECT_NE(scrape.find("\nmarrowgate_requests_total{kind=\"game\",result=\"served\"} " +
                          std::to_string(kRequests) + "\n"),
              std::string::npos)
        << scrape;
    EXPECT_NE(scrape.find("\nmarrowgate_database_group_size_count "), std::string::npos) << scrape;
    std::filesystem::remove_all(dir);
}

} // namespace
