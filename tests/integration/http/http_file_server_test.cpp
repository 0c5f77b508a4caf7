// The server's HTTP side on its own: which paths it serves, that none leaves the content directory,
// only GET (and HEAD), the content types and lengths, keep-alive, malformed requests, and its flags.
#include "AdsTestSupport.h"
#include "HttpTestSupport.h"

#include "engine/io/PropertyList.h"
#include "save/CGetMD5.h"
#include "server/HttpContent.h"
#include "server/HttpRequest.h"
#include "server/ServerConfig.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace ads_test;
using http_test::RawExchange;

// Each test sends hand-written request bytes to a running server over a socket and checks the raw
// reply text, so status lines, headers and body lengths are seen just as a client gets them. The
// fixture builds a small content tree, with decoy files whose text must not turn up in a reply,
// and starts a server on it with default limits. Tests of limits start a second server on the same
// tree with their own HttpLimits, and the link tests build a tree of their own. The last tests use
// no socket: they check a refused start, the command-line flags and the content in the source
// tree.
class HttpFileServerTest : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(root_.path() + "/content/ad_info/marrowgate_ad_en.plist", "<plist/>");
        WriteFile(root_.path() + "/content/app_info/app_info_list.txt", "list");
        WriteFile(root_.path() + "/content/app_info/app_icon_1.png", std::string(3000, 'p'));
        // This file and the next two entries are decoys: one above the served folders, one outside
        // the content directory, and a symbolic link to the latter from inside a served folder.
        // Their texts, "top level" and "outside", are what NoPathLeavesTheFolders looks for in
        // replies.
        WriteFile(root_.path() + "/content/secret.txt", "top level is not served");
        WriteFile(root_.path() + "/outside.txt", "outside");
        fs::create_symlink(root_.path() + "/outside.txt", root_.path() + "/content/app_info/link.txt");
        server_ = std::make_unique<http_test::RunningFileServer>(root_.path() + "/content");
        // A fatal failure in SetUp skips the test body, so no test talks to a server that did not
        // start.
        ASSERT_TRUE(server_->started());
    }
    // The blank line that ends the head is added straight after extra, so extra must be whole
    // header lines, each with its own CRLF. Passing it replaces the default "Connection: close".
    std::string Get(const std::string& target, const std::string& extra = "Connection: close\r\n") {
        return RawExchange(server_->port(), "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n");
    }
    // In "HTTP/1.1 200 ..." the code starts at offset 9 and ends at 12, and atoi stops at the
    // space after it. A shorter or empty reply gives 0, which equals no status expected here, so a
    // dropped connection fails the check instead of reading past the end.
    static int Status(const std::string& reply) {
        return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
    }

    // Members are destroyed in reverse order, so root_ must stay above server_: the server then
    // goes before the directory it serves from.
    TempDir root_{"http"};
    std::unique_ptr<http_test::RunningFileServer> server_;
};

TEST_F(HttpFileServerTest, ServesTheTwoFoldersWithTypesAndLengths) {
    struct Case {
        const char* target;
        const char* type;
        const char* length;
    };
    // The lengths are those of the files SetUp wrote: "<plist/>" is 8 bytes, "list" is 4 and the
    // icon is 3000. The "?v=2" shows that a query does not take part in finding the file.
    const Case cases[] = {
        {"/fernwild/ad_info/marrowgate_ad_en.plist", "application/x-plist", "8"},
        {"/fernwild/app_info/app_info_list.txt", "text/plain; charset=utf-8", "4"},
        {"/fernwild/app_info/app_icon_1.png?v=2", "image/png", "3000"},
    };
    for (const Case& c : cases) {
        const std::string reply = Get(c.target);
        EXPECT_EQ(Status(reply), 200) << c.target;
        EXPECT_NE(reply.find(std::string("Content-Type: ") + c.type + "\r\n"), std::string::npos) << c.target;
        // The CRLF in the searched text makes the match exact: a length of 4 would otherwise also
        // be found in "Content-Length: 40".
        EXPECT_NE(reply.find(std::string("Content-Length: ") + c.length + "\r\n"), std::string::npos)
            << c.target;
        const size_t body = reply.find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos);
        // Counts the bytes after the four of the blank line, so a header that is right but a body
        // that is cut short or too long still fails.
        EXPECT_EQ(reply.size() - body - 4, std::stoul(c.length)) << c.target;
    }
}

TEST_F(HttpFileServerTest, NoPathLeavesTheFolders) {
    // Several targets would reach an existing file if ".." or "%2e%2e" were resolved. The last
    // names a file that is served, but in absolute form with scheme and host, and that form gets
    // 404 as well.
    for (const char* target :
         {"/fernwild/app_info/../secret.txt", "/fernwild/app_info/../../outside.txt",
          "/fernwild/app_info/%2e%2e/secret.txt", "/fernwild/app_info/", "/fernwild/app_info",
          "/fernwild/app_info/link.txt", "/secret.txt", "/fernwild/secret.txt",
          "/fernwild/app_info//etc/passwd", "/fernwild/app_info/.", "/fernwild/app_info/..",
          "/fernwild/other/x.txt", "/fernwild/app_info/missing.png",
          "http://x/fernwild/app_info/app_info_list.txt"}) {
        const std::string reply = Get(target);
        EXPECT_EQ(Status(reply), 404) << target;
        // The status alone would not show a 404 that still carried the file. As one target itself
        // contains "outside", a 404 page that echoed the path would fail here too.
        EXPECT_EQ(reply.find("outside"), std::string::npos) << target;
        EXPECT_EQ(reply.find("top level"), std::string::npos) << target;
    }
}

TEST_F(HttpFileServerTest, OnlyGetAndHead) {
    const std::string post =
        RawExchange(server_->port(), "POST /fernwild/app_info/app_info_list.txt HTTP/1.1\r\nHost: x\r\n"
                                     "Connection: close\r\n\r\n");
    EXPECT_EQ(Status(post), 405);
    EXPECT_NE(post.find("Allow: GET, HEAD\r\n"), std::string::npos);
    const std::string head =
        RawExchange(server_->port(), "HEAD /fernwild/app_info/app_icon_1.png HTTP/1.1\r\nHost: x\r\n"
                                     "Connection: close\r\n\r\n");
    EXPECT_EQ(Status(head), 200);
    EXPECT_NE(head.find("Content-Length: 3000\r\n"), std::string::npos);
    // The reply must end right at the blank line, although its Content-Length still gives the 3000
    // bytes a GET would send.
    EXPECT_EQ(head.size(), head.find("\r\n\r\n") + 4) << "HEAD carried a body";
    // A GET that announces a body is refused even though its path is good. On a kept connection,
    // body bytes left unread would be taken for the start of the next request.
    const std::string withBody =
        RawExchange(server_->port(), "GET /fernwild/app_info/app_info_list.txt HTTP/1.1\r\nHost: x\r\n"
                                     "Content-Length: 3\r\n\r\nabc");
    EXPECT_EQ(Status(withBody), 400);
}

TEST_F(HttpFileServerTest, KeepAliveAnswersPipelinedRequestsInOrder) {
    // The first two requests have no Connection header and rely on HTTP/1.1 keeping the connection
    // open by default; the third asks for the close that ends the exchange. The 404 in the middle
    // shows that an error reply does not end the connection.
    const std::string reply = RawExchange(
        server_->port(),
        "GET /fernwild/app_info/app_info_list.txt HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /fernwild/app_info/missing HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /fernwild/ad_info/marrowgate_ad_en.plist HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const size_t first = reply.find("HTTP/1.1 200");
    const size_t second = reply.find("HTTP/1.1 404");
    // Searching from first + 1 skips the first 200 and finds the next one. With first at 0 and
    // second before third, the order must be 200, 404, 200, the order of the requests.
    const size_t third = reply.find("HTTP/1.1 200", first + 1);
    EXPECT_EQ(first, 0u);
    EXPECT_NE(second, std::string::npos);
    EXPECT_NE(third, std::string::npos);
    EXPECT_LT(second, third);
    EXPECT_EQ(reply.substr(reply.size() - 8), "<plist/>");
}

TEST_F(HttpFileServerTest, MalformedAndOversizedHeadsAreRefused) {
    // Each bad head goes out in its own exchange: no request line at all, a version other than
    // HTTP/1.x, and a target with a space, which gives the line four words instead of three.
    EXPECT_EQ(Status(RawExchange(server_->port(), "GARBAGE\r\n\r\n")), 400);
    EXPECT_EQ(Status(RawExchange(server_->port(), "GET / HTTP/2.0\r\n\r\n")), 400);
    EXPECT_EQ(Status(RawExchange(server_->port(), "GET /a b HTTP/1.1\r\n\r\n")), 400);
    // The header value alone is kMaxHeadBytes long, so the request line and "X: " take the head
    // over the limit whatever the constant is. The path is a good one, so only the size can
    // explain the refusal.
    EXPECT_EQ(
        Status(RawExchange(server_->port(), "GET /fernwild/app_info/app_info_list.txt HTTP/1.1\r\nX: " +
                                                std::string(HttpRequest::kMaxHeadBytes, 'a') + "\r\n\r\n")),
        431);
    // Still serving.
    EXPECT_EQ(Status(Get("/fernwild/app_info/app_info_list.txt")), 200);
}

TEST_F(HttpFileServerTest, LinesEndInCrLfOrABareLf) {
    const std::string path = "GET /fernwild/app_info/app_info_list.txt HTTP/1.1";
    // The first three rows differ just in their line ends, and the fourth puts an empty line
    // before the request line. In the last row a CR stands inside a header value with no LF after
    // it, which is refused rather than taken as a line end.
    const struct {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"CRLF", path + "\r\nHost: x\r\nConnection: close\r\n\r\n", 200},
        {"bare LF", path + "\nHost: x\nConnection: close\n\n", 200},
        {"mixed", path + "\r\nHost: x\nConnection: close\r\n\n", 200},
        {"a stray CRLF first", "\r\n" + path + "\nConnection: close\n\n", 200},
        {"a CR inside a line", path + "\r\nHost: x\ry\r\nConnection: close\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        const std::string reply = RawExchange(server_->port(), c.request);
        EXPECT_EQ(Status(reply), c.status) << c.name;
        if (c.status == 200) {
            // The size test comes first because size() - 4 would wrap around on a shorter reply
            // and make substr throw.
            EXPECT_TRUE(reply.size() > 4 && reply.substr(reply.size() - 4) == "list") << c.name;
        }
    }
}

// A client that pipelines requests for a 3000-byte file and never reads: the server stops reading it
// once its replies back up, holds a bounded amount, and closes it when the output cannot drain.
TEST_F(HttpFileServerTest, PipeliningClientThatNeverReadsIsBoundedThenClosed) {
    HttpLimits limits;
    // One second instead of the default keeps the wait for the close short once the output has
    // stopped moving.
    limits.idleTimeoutSeconds = 1;
    http_test::RunningFileServer server(root_.path() + "/content", limits);
    ASSERT_TRUE(server.started());
    const int fd = http_test::ConnectFrom(server.port(), "127.0.0.1");
    ASSERT_GE(fd, 0);
    // When the server stops reading, the socket buffers fill and send blocks. The 300 ms limit
    // makes it return with EAGAIN, so that the loop can look at the clock and try again.
    timeval sendTimeout{0, 300 * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    // A request is 59 bytes, so the loop stops at 1111 of them, 65549 bytes. One burst thus asks
    // for about 3.3 MB of file data, more than the 2 MiB the server may hold at its peak.
    std::string burst;
    while (burst.size() < 64 * 1024)
        burst += "GET /fernwild/app_info/app_icon_1.png HTTP/1.1\r\nHost: x\r\n\r\n";
    // Without backpressure each 60-byte request becomes 3 KB held by the server, without end.
    size_t sent = 0;
    bool closed = false;
    // Bounds the loop, so a server that never closes the connection fails the test instead of
    // hanging it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!closed && std::chrono::steady_clock::now() < giveUp) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error code; without it SIGPIPE
        // would end the whole test program.
        const ssize_t n = send(fd, burst.data(), burst.size(), MSG_NOSIGNAL);
        if (n > 0) sent += size_t(n);
        // EAGAIN or EWOULDBLOCK means the send timed out on a full but open connection, and EINTR
        // means it was interrupted. Other errors, such as EPIPE or ECONNRESET, are taken as the
        // server's close.
        closed = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
    EXPECT_TRUE(closed) << "still open after " << sent << " bytes of requests";
    EXPECT_GT(sent, 64u * 1024) << "the server read nothing";
    EXPECT_LT(server.peakBuffered(), size_t(2) << 20) << "after " << sent << " bytes of requests";
    close(fd);
}

// 200 connections that send part of a request and stall, from one address or spread over ten, cannot
// keep a valid request from another address waiting: it is answered within a second.
TEST_F(HttpFileServerTest, SlowConnectionsDoNotStarveANewcomer) {
    struct Case {
        int addresses;
        int maxConnections;
    };
    // With one address, the 200 stalled connections fit in the 256 slots. With ten, 20 come from
    // each address and together they outnumber the 64 slots three to one.
    for (const Case c : {Case{1, 256}, Case{10, 64}}) {
        SCOPED_TRACE(testing::Message() << c.addresses << " addresses, " << c.maxConnections << " slots");
        HttpLimits limits;
        limits.maxConnections = c.maxConnections;
        http_test::RunningFileServer server(root_.path() + "/content", limits);
        ASSERT_TRUE(server.started());
        std::vector<int> slow;
        for (int i = 0; i < 200; ++i) {
            const std::string source = "127.0.0." + std::to_string(2 + i % c.addresses);
            const int fd = http_test::ConnectFrom(server.port(), source.c_str());
            ASSERT_GE(fd, 0) << i;
            // These 13 bytes stop inside the target, so no request is ever complete. The result is
            // not checked, since the server may already have dropped this connection.
            send(fd, "GET /fernwild", 13, MSG_NOSIGNAL);
            slow.push_back(fd);
        }
        const int fd = http_test::ConnectFrom(server.port(), "127.0.0.200", 1000);
        ASSERT_GE(fd, 0);
        const std::string request = "GET /fernwild/app_info/app_info_list.txt HTTP/1.1\r\nHost: x\r\n\r\n";
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        // Zero-filled, and recv is given one byte less than its size, so the text stays terminated
        // for Status. One read is enough because only the status line matters, and more than 12
        // bytes is what Status needs.
        char reply[64] = {};
        EXPECT_GT(recv(fd, reply, sizeof reply - 1, 0), 12) << "not answered within a second";
        EXPECT_EQ(Status(reply), 200);
        close(fd);
        for (int s : slow) close(s);
    }
}

// A request dribbled a byte at a time keeps the idle timer alive but not past the request deadline.
TEST_F(HttpFileServerTest, RequestMustBeWholeWithinItsDeadline) {
    HttpLimits limits;
    // The deadline is short and the idle limit far beyond the test's length, so only the deadline
    // can cut this request off.
    limits.requestDeadlineSeconds = 1;
    limits.idleTimeoutSeconds = 60;
    http_test::RunningFileServer server(root_.path() + "/content", limits);
    ASSERT_TRUE(server.started());
    const int fd = http_test::ConnectFrom(server.port(), "127.0.0.1");
    ASSERT_GE(fd, 0);
    const std::string request = "GET /fernwild/app_info/app_info_list.txt HTTP/1.1\r\nHost: x\r\n\r\n";
    // The request is 62 bytes, so each one waits 8000 / 62 = 129 ms. All of it would take about 8
    // seconds, eight times the deadline, and only some eight bytes go out within the first second.
    const auto perByte = std::chrono::milliseconds(8000 / request.size());
    size_t sent = 0;
    for (; sent < request.size(); ++sent) {
        char byte;
        // Looks for a close without waiting or consuming anything. 0 is an orderly end and EAGAIN
        // means open with nothing to read; another error, such as a reset, also ends the loop.
        const ssize_t peek = recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        if (peek == 0 || (peek < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) break; // closed
        send(fd, request.data() + sent, 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(perByte);
    }
    EXPECT_LT(sent, request.size()) << "the whole request got through at a byte per " << perByte.count()
                                    << " ms";
    close(fd);
}

// A folder inside the content directory that links elsewhere serves nothing from there.
TEST(HttpFileServerLinks, ALinkedFolderIsNotFollowed) {
    // Outside the fixture, because ad_info must itself be the symbolic link here, and the
    // fixture's SetUp creates it as a real directory.
    TempDir root("http-links");
    WriteFile(root.path() + "/elsewhere/marrowgate_ad_en.plist", "outside");
    WriteFile(root.path() + "/content/app_info/app_info_list.txt", "list");
    fs::create_symlink(root.path() + "/elsewhere", root.path() + "/content/ad_info");
    http_test::RunningFileServer server(root.path() + "/content");
    ASSERT_TRUE(server.started());
    const std::string linked = RawExchange(
        server.port(), "GET /fernwild/ad_info/marrowgate_ad_en.plist HTTP/1.1\r\nConnection: close\r\n\r\n");
    // rfind with position 0 can match only at the start, so this asks whether the reply begins
    // with the status line.
    EXPECT_EQ(linked.rfind("HTTP/1.1 404", 0), 0u) << linked;
    EXPECT_EQ(linked.find("outside"), std::string::npos);
    // The counter-check: a real folder beside the link is served, so the 404 above comes from the
    // link and not from a server that serves nothing.
    const std::string plain = RawExchange(
        server.port(), "GET /fernwild/app_info/app_info_list.txt HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(plain.rfind("HTTP/1.1 200", 0), 0u) << plain;
}

// A hard link is a second name for a file that may live anywhere on the same file system.
TEST(HttpFileServerLinks, AHardLinkedFileIsNotServed) {
    TempDir root("http-hardlinks");
    WriteFile(root.path() + "/private.txt", "outside");
    WriteFile(root.path() + "/content/app_info/app_info_list.txt", "list");
    WriteFile(root.path() + "/web/index.html", "<!doctype html>");
    // The path check alone cannot catch this, as a hard link is an ordinary file with no target to
    // follow. All the files share one temporary directory because a hard link cannot cross file
    // systems.
    fs::create_hard_link(root.path() + "/private.txt", root.path() + "/content/app_info/linked.txt");
    fs::create_hard_link(root.path() + "/private.txt", root.path() + "/web/linked.txt");
    http_test::RunningFileServer server(root.path() + "/content", HttpLimits{}, root.path() + "/web");
    ASSERT_TRUE(server.started());
    // One target for each root, since content and web files are reached by different paths and
    // both must refuse the link.
    for (const char* target : {"/fernwild/app_info/linked.txt", "/linked.txt"}) {
        const std::string reply = RawExchange(server.port(), std::string("GET ") + target +
                                                                 " HTTP/1.1\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << target << ": " << reply;
        EXPECT_EQ(reply.find("outside"), std::string::npos) << target;
    }
    for (const char* target : {"/fernwild/app_info/app_info_list.txt", "/"}) {
        const std::string reply = RawExchange(server.port(), std::string("GET ") + target +
                                                                 " HTTP/1.1\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << target << ": " << reply;
    }
}

TEST(HttpFileServerStart, RefusesAMissingContentDirectory) {
    // Start must fail and name the content directory in its error, so that whoever runs the server
    // can tell what to correct.
    HttpFileServer server("127.0.0.1", 0, "/nonexistent/marrowgate/content");
    std::string error;
    EXPECT_FALSE(server.Start(error));
    EXPECT_NE(error.find("content directory"), std::string::npos);
}

TEST(HttpServerFlags, ListenAndContentDirectory) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        bool enabled;
        int port;
    };
    // "off" turns HTTP off but leaves the port at its default of 10080, while port 0 is accepted
    // as given. An address without a port and a flag without its value are errors.
    const Case cases[] = {
        {{}, true, true, 10080},
        {{"--http-listen", "127.0.0.1:0"}, true, true, 0},
        {{"--http-listen", "off"}, true, false, 10080},
        {{"--http-listen", "nowhere"}, false, true, 10080},
        {{"--http-listen"}, false, true, 10080},
        {{"--content-dir"}, false, true, 10080},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"marrowgate-server"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ServerConfig config;
        std::string error;
        bool help = false;
        EXPECT_EQ(ParseServerArgs(int(argv.size()), argv.data(), config, error, help), c.ok);
        // After a refused command line the config is not looked at, so the enabled and port values
        // in those rows play no part.
        if (!c.ok) continue;
        EXPECT_EQ(config.httpEnabled, c.enabled);
        EXPECT_EQ(config.httpListenPort, c.port);
        // No accepted row passes --content-dir, so each must show the default, a path relative to
        // the working directory.
        EXPECT_EQ(config.contentDirectory, "server/content");
    }
    const char* argv[] = {"s", "--content-dir", "/srv/x"};
    ServerConfig config;
    std::string error;
    bool help = false;
    ASSERT_TRUE(ParseServerArgs(3, argv, config, error, help));
    EXPECT_EQ(config.contentDirectory, "/srv/x");
}

TEST(HttpServerContent, TheShippedContentIsConsistent) {
    // Every icon the shipped lists name is shipped, with the digest the list gives.
    const std::string dir = std::string(MG_SOURCE_DIR) + "/server/content/app_info/";
    for (const char* list : {"app_info_list_old.txt", "app_info_list.txt"}) {
        std::optional<eng::PlistValue> file = eng::PropertyList::dictionaryFromFile(dir + list);
        ASSERT_TRUE(file) << list;
        const eng::PlistValue* root = file->find("root");
        // An empty list would let the loop below pass without checking a single icon.
        ASSERT_TRUE(root && root->size() > 0) << list;
        for (const eng::PlistValue& entry : root->items()) {
            const std::string icon = dir + "app_icon_" + entry.find("index")->asString() + ".png";
            std::string digest = CGetMD5::HexOf(ReadFile(icon));
            // Only the computed digest is lower-cased, so the lists must hold theirs in lower case
            // to match. The lambda takes unsigned char because tolower is undefined for negative
            // values.
            std::transform(digest.begin(), digest.end(), digest.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            EXPECT_EQ(digest, entry.find("md5_normal")->asString()) << icon;
        }
    }
    for (const char* name : {"marrowgate_ad_en.plist", "marrowgate_ad_ja.plist"})
        EXPECT_TRUE(eng::PropertyList::dictionaryFromFile(std::string(MG_SOURCE_DIR) +
                                                          "/server/content/ad_info/" + name))
            << name;
}

} // namespace
