// The server behind the shipped nginx and haproxy configurations, each rendered with test paths and
// ports and run as a real process on loopback, TLS on every public port with a certificate from a CA
// made at test time. Clients connect from 127.0.0.2 and up, so the proxy sees a distinct address for
// each; the proxies themselves reach the server from 127.0.0.1, the one trusted proxy.
#include "engine/core/Log.h"
#include "engine/core/TaskQueue.h"
#include "online/SocketManager.h"
#include "protocol/FrameCodec.h"
#include "protocol/PacketSystem.h"
#include "save/CSettings.h"
#include "server/IdGenerator.h"
#include "server/WebSocketFrame.h"
#include "server/test_server_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/test_ca.h"
#include "tests/support/tls_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Swaps = std::vector<std::pair<std::string, std::string>>;
using testserver::Bytes;

// Built from the source directory fixed at compile time, so the shipped files are found whatever
// directory the test runs in.
const std::string kShipped = std::string(MG_SOURCE_DIR) + "/packaging/proxy/";

// The shipped file with each `from` replaced by its `to`; every `from` must be there, so a change to
// the shipped file that the test no longer matches fails here rather than testing something else.
bool Render(const std::string& shipped, const Swaps& swaps, const std::string& out, std::string& error) {
    // The swaps run in order, each on the result of those before it. A `from` that is part of a
    // longer one must therefore come after it, or the longer text is gone when its turn comes.
    std::string text = childtest::ReadFile(kShipped + shipped);
    for (const auto& [from, to] : swaps) {
        size_t at = text.find(from);
        if (at == std::string::npos) {
            error = shipped + " has no \"" + from + "\"";
            return false;
        }
        // The search goes on behind the inserted text, so a `to` that contains its `from` is not
        // replaced again and the loop ends. An empty `to` deletes the text.
        for (; at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    std::ofstream(out) << text;
    return true;
}

// A line "marrowgate-server: WHAT 127.0.0.1:PORT" of the log; 0 when none came.
int PortFromLog(childtest::ChildProcess& process, const std::string& what) {
    // The server is started with port 0 and takes whatever port the system gives it, so its log is
    // where the test learns the number.
    const std::string marker = "marrowgate-server: " + what + " 127.0.0.1:";
    const auto end = std::chrono::steady_clock::now() + 20s;
    // Gives up after 20 seconds, or as soon as the process has ended, so a server that fails at
    // start does not cost the full wait.
    while (std::chrono::steady_clock::now() < end && process.Running()) {
        const std::string log = process.Log();
        const size_t at = log.find(marker);
        if (at != std::string::npos) return std::atoi(log.c_str() + at + marker.size());
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

// Moves on by one character after a hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

enum class Proxy { Nginx, Haproxy };

// One server and one proxy in front of it, for one test.
class ProxiedServer {
public:
    // A constructor cannot end a gtest test, so Start only records why it stopped, in skip_ or
    // failure_, and SetUp reports it. With both empty, server and proxy are up.
    explicit ProxiedServer(Proxy proxy) : dir_(testserver::MakeTempDir()), ca_(dir_, "test-ca") {
        Start(proxy);
    }
    // Both processes keep their logs and configuration in dir_, so they are stopped before it is
    // removed, the proxy ahead of the server it forwards to.
    ~ProxiedServer() {
        proxy_.reset();
        server_.reset();
        std::filesystem::remove_all(dir_);
    }

    const std::string& skip() const { return skip_; }
    const std::string& failure() const { return failure_; }
    int httpsPort() const { return httpsPort_; }
    int gamePort() const { return gamePort_; }
    std::string trustFile() const { return ca_.certificate(); }
    std::string ServerLog() const { return server_ ? server_->Log() : std::string(); }

private:
    // The order matters: the certificate and the server's real ports go into the proxy's
    // configuration, so they must exist before it is rendered, and the proxy starts last.
    // Something the machine lacks is a skip; something that should have worked is a failure.
    void Start(Proxy proxy) {
        const std::string program = childtest::FindProgram(proxy == Proxy::Nginx ? "nginx" : "haproxy");
        const std::string streamModule = "/usr/lib/nginx/modules/ngx_stream_module.so";
        if (program.empty()) return Skip(proxy == Proxy::Nginx ? "nginx not found" : "haproxy not found");
        if (!ca_.ok()) return Skip(ca_.failure());
        // Stream support is either a module file to load or built in. nginx -V prints its build
        // options to stderr, hence 2>&1. The space at the end of the pattern rules out
        // "--with-stream=dynamic" and "--with-stream_ssl_module", which do not show that it is
        // built in.
        if (proxy == Proxy::Nginx && !std::filesystem::exists(streamModule) &&
            std::system((program + " -V 2>&1 | grep -q -- '--with-stream '").c_str()) != 0)
            return Skip("nginx has no stream module");
        // The certificate names both localhost and the loopback address, so a client can verify it
        // by either. The stem is the common path of the .pem and .key files used below.
        const std::string stem = ca_.Issue("proxy", "DNS:localhost,IP:127.0.0.1");
        if (!ca_.ok()) return Fail(ca_.failure());
        // nginx's workers drop root for nobody: they must be able to read the page.
        chmod(dir_.c_str(), 0755);
        std::filesystem::create_directories(dir_ + "/web");
        std::filesystem::create_directories(dir_ + "/content");
        std::ofstream(dir_ + "/web/index.html") << "<!doctype html><title>Marrowgate</title>\n";
        // Set outright, because the modes given at creation depend on the umask of whoever runs
        // the test.
        chmod((dir_ + "/web").c_str(), 0755);
        chmod((dir_ + "/web/index.html").c_str(), 0644);

        // The proxy's ports are picked beforehand, unlike the server's, because they are written
        // into its configuration and into the allowed origin.
        httpsPort_ = childtest::FreePort();
        gamePort_ = childtest::FreePort();
        // Must equal the Origin header that OpenWebSocket sends, port included, since the server
        // is told to allow this one.
        const std::string origin = "https://localhost:" + std::to_string(httpsPort_);
        // The tests hold many connections open without sending anything on them. The time-outs
        // must outlast a test, or connections closed for idleness would look like dropped ones.
        server_ = std::make_unique<childtest::ChildProcess>(
            std::vector<std::string>{testserver::ServerProgram(), "--listen", "127.0.0.1:0", "--http-listen",
                                     "127.0.0.1:0", "--db", dir_ + "/game.db", "--content-dir",
                                     dir_ + "/content", "--web-dir", dir_ + "/web", "--trusted-proxy",
                                     "127.0.0.1", "--allow-origin", origin, "--idle-timeout", "120",
                                     "--request-deadline", "60"},
            dir_ + "/server.log");
        // Each call searches the whole log from its beginning, so it does not matter which of the
        // two lines the server writes first.
        const int game = PortFromLog(*server_, "listening on");
        const int http = PortFromLog(*server_, "HTTP on");
        if (game == 0 || http == 0) return Fail("server did not start: " + server_->Log());
        const std::string serverGame = "127.0.0.1:" + std::to_string(game);
        const std::string serverHttp = "127.0.0.1:" + std::to_string(http);

        std::string error;
        std::vector<std::string> args;
        if (proxy == Proxy::Nginx) {
            const Swaps tls = {{"/etc/ssl/marrowgate/fullchain.pem", stem + ".pem"},
                               {"/etc/ssl/marrowgate/privkey.pem", stem + ".key"}};
            // Both nginx files name the same certificate and key, so they share these two swaps.
            Swaps site = tls, stream = tls;
            // The tests connect over IPv4 loopback, so the IPv6 listen line is deleted and the
            // other is moved to a free port, which needs no root rights.
            site.insert(site.end(), {{"    listen 443 ssl;\n",
                                      "    listen 127.0.0.1:" + std::to_string(httpsPort_) + " ssl;\n"},
                                     {"    listen [::]:443 ssl;\n", ""},
                                     {"server_name games.example.org;", "server_name localhost;"},
                                     {"root /usr/share/marrowgate/web;", "root " + dir_ + "/web;"},
                                     {"127.0.0.1:10080", serverHttp}});
            stream.insert(stream.end(),
                          {{"        listen 10443 ssl;\n",
                            "        listen 127.0.0.1:" + std::to_string(gamePort_) + " ssl;\n"},
                           {"        listen [::]:10443 ssl;\n", ""},
                           {"127.0.0.1:10005", serverGame}});
            if (!Render("nginx-site.conf", site, dir_ + "/site.conf", error) ||
                !Render("nginx-stream.conf", stream, dir_ + "/stream.conf", error))
                return Fail(error);
            // nginx makes the last directory of each temp path itself, but not the parent above
            // it.
            std::filesystem::create_directories(dir_ + "/nginx-tmp");
            std::ofstream conf(dir_ + "/nginx.conf");
            // nginx accepts load_module only ahead of the blocks that follow, so it comes first.
            if (std::filesystem::exists(streamModule)) conf << "load_module " << streamModule << ";\n";
            // With the daemon off, nginx stays the child that ChildProcess started. As a daemon it
            // would detach, and stopping the child would leave it running.
            conf << "daemon off;\nworker_processes 1;\npid " << dir_ << "/nginx.pid;\nerror_log " << dir_
                 << "/proxy-error.log info;\nevents { worker_connections 1024; }\nhttp {\n";
            if (std::filesystem::exists("/etc/nginx/mime.types"))
                conf << "  include /etc/nginx/mime.types;\n";
            conf << "  access_log " << dir_ << "/proxy-access.log;\n";
            // All five temp paths move into the test's directory, because the built-in ones may
            // not be writable for the user running the test.
            for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
                conf << "  " << temp << "_temp_path " << dir_ << "/nginx-tmp/" << temp << ";\n";
            // The site file goes inside the http block and the stream file after it, since nginx
            // takes a stream block at the top level only.
            conf << "  include " << dir_ << "/site.conf;\n}\ninclude " << dir_ << "/stream.conf;\n";
            conf.close();
            // -e names the error log for messages written before the configuration is read.
            args = {program, "-p", dir_, "-c", dir_ + "/nginx.conf", "-e", dir_ + "/proxy-error.log"};
        } else {
            // haproxy takes the chain and the key from one file.
            std::ofstream(dir_ + "/proxy-bundle.pem")
                << childtest::ReadFile(stem + ".pem") << childtest::ReadFile(stem + ".key");
            const std::string bundle = dir_ + "/proxy-bundle.pem";
            // The order counts here. The two IPv6 bind lines contain the certificate path, so they
            // are removed before the general swap of that path; the other way round they would no
            // longer match and Render would fail. The chroot, user and group lines need root, and
            // the daemon line would detach haproxy from the test.
            const Swaps swaps = {
                {"    log /dev/log local0\n", ""},
                {"    chroot /var/lib/haproxy\n", ""},
                {"    user haproxy\n", ""},
                {"    group haproxy\n", ""},
                {"    daemon\n", ""},
                {"    bind :443 ssl", "    bind 127.0.0.1:" + std::to_string(httpsPort_) + " ssl"},
                {"    bind :::443 v6only ssl crt /etc/haproxy/certs/marrowgate.pem\n", ""},
                {"    bind :10443 ssl", "    bind 127.0.0.1:" + std::to_string(gamePort_) + " ssl"},
                {"    bind :::10443 v6only ssl crt /etc/haproxy/certs/marrowgate.pem\n", ""},
                {"/etc/haproxy/certs/marrowgate.pem", bundle},
                {"127.0.0.1:10080", serverHttp},
                {"127.0.0.1:10005", serverGame},
            };
            if (!Render("haproxy.cfg", swaps, dir_ + "/haproxy.cfg", error)) return Fail(error);
            // -db keeps haproxy in the foreground, so the child process is haproxy itself.
            args = {program, "-db", "-f", dir_ + "/haproxy.cfg"};
        }
        proxy_ = std::make_unique<childtest::ChildProcess>(args, dir_ + "/proxy.out");
        // Both ports must accept before a test may connect; until then a client would be refused.
        // On failure the message carries the proxy's own output, because the files are removed
        // with the directory.
        if (!proxy_->WaitForPorts({httpsPort_, gamePort_}))
            return Fail("proxy did not start: " + proxy_->Log() +
                        childtest::ReadFile(dir_ + "/proxy-error.log"));
    }
    void Skip(const std::string& why) { skip_ = why; }
    void Fail(const std::string& why) { failure_ = why; }

    // Declared before ca_ because members are built in this order and the CA is made inside this
    // directory.
    std::string dir_;
    tlstest::TestCa ca_;
    std::unique_ptr<childtest::ChildProcess> server_;
    std::unique_ptr<childtest::ChildProcess> proxy_;
    int httpsPort_ = 0, gamePort_ = 0;
    std::string skip_, failure_;
};

// A client's address: 127.0.0.2 and up.
std::string Source(int n) {
    // Linux treats the whole 127 block as local, so these addresses need no setup. Source(0) ends
    // in .2 and Source(150) in .152; n must stay below 253 to keep the last part under 255.
    return "127.0.0." + std::to_string(2 + n);
}

// A game connection through the proxy's TLS port, greeted with the accept packet.
std::unique_ptr<tlstest::TlsClient> OpenGame(ProxiedServer& server, const std::string& source) {
    auto client = std::make_unique<tlstest::TlsClient>(server.gamePort(), source, server.trustFile());
    if (!client->connected()) return nullptr;
    // The TLS handshake ends at the proxy and proves nothing about the server. The accept packet
    // comes from the server, so a client returned from here is one the server has taken in. On any
    // failure the result is null.
    CFrameAssembler assembler;
    bool accepted = false;
    uint8_t buffer[512];
    while (!accepted) {
        const int n = client->Read(buffer, sizeof buffer);
        if (n <= 0) return nullptr;
        assembler.Feed(buffer, static_cast<size_t>(n), [&](const uint8_t* body, size_t length) {
            uint32_t category = 0, command = 0;
            accepted = CPacketBase::PeekHeader(body, length, category, command) &&
                       category == CPacketBase::CategorySystem && command == SystemCmdAcceptConnect;
        });
    }
    return client;
}

// A WebSocket through the proxy's https port, as the page opens it, greeted with the accept packet in
// its first message. forwarded: an X-Forwarded-For the client sends itself.
std::unique_ptr<tlstest::TlsClient> OpenWebSocket(ProxiedServer& server, const std::string& source,
                                                  const std::string& forwarded = {}) {
    auto client = std::make_unique<tlstest::TlsClient>(server.httpsPort(), source, server.trustFile());
    const std::string origin = "localhost:" + std::to_string(server.httpsPort());
    // The key can be the same each time because the server's answer to it is not checked here,
    // only the 101 status.
    std::string request = "GET /ws HTTP/1.1\r\nHost: " + origin + "\r\nOrigin: https://" + origin +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    // Added ahead of the blank line that Write appends, so it is still part of the headers.
    if (!forwarded.empty()) request += "X-Forwarded-For: " + forwarded + "\r\n";
    std::string head;
    if (!client->connected() || !client->Write(request + "\r\n") || !client->ReadUntil("\r\n\r\n", head) ||
        head.rfind("HTTP/1.1 101", 0) != 0)
        return nullptr;
    websocket::Reader reader(1 << 16, false);
    bool greeted = false;
    // Once set, greeted stays set: other events after the first binary message do not clear it.
    const auto feed = [&](const uint8_t* data, size_t length) {
        reader.Feed(data, length, [&](const websocket::Event& event) {
            greeted = greeted || event.kind == websocket::OpBinary;
        });
    };
    // ReadUntil may have read past the headers. What follows them is already WebSocket data and
    // may hold the greeting; if it were not fed first, the loop below could wait for a message
    // that has already come.
    const size_t end = head.find("\r\n\r\n") + 4;
    feed(reinterpret_cast<const uint8_t*>(head.data()) + end, head.size() - end);
    uint8_t buffer[512];
    while (!greeted) {
        const int n = client->Read(buffer, sizeof buffer);
        if (n <= 0) return nullptr;
        feed(buffer, static_cast<size_t>(n));
    }
    return client;
}

using Opener = std::function<std::unique_ptr<tlstest::TlsClient>(ProxiedServer&, const std::string&)>;

// Every test gets a server and a proxy of its own, so connection counts and the log start empty
// and no test sees another's clients.
class ProxyTest : public testing::TestWithParam<Proxy> {
protected:
    void SetUp() override {
        eng::SetLogQuiet(true);
        server_ = std::make_unique<ProxiedServer>(GetParam());
        // Skip and failure both end SetUp here, and gtest then leaves out the test body, so the
        // tests can use server_ without checking it.
        if (!server_->skip().empty()) GTEST_SKIP() << server_->skip();
        ASSERT_TRUE(server_->failure().empty()) << server_->failure();
    }
    std::unique_ptr<ProxiedServer> server_;
};

// The desktop game's own client, over TLS to the proxy and on to the game port by the PROXY header.
TEST_P(ProxyTest, TheGameMakesItsAccountThroughTheProxy) {
    // The game's settings get a directory apart from the server's. It is removed only after the
    // inner block, when the settings object is gone.
    const std::string dir = testserver::MakeTempDir();
    {
        CSettings settings(dir);
        settings.Load();
        SocketManagerContext context;
        context.settings = &settings;
        context.host = "localhost";
        context.port = server_->gamePort();
        context.tls = true;
        // The certificate comes from a CA made for this test, which the system does not know;
        // without this file the client could not verify it.
        context.extraTrustFile = server_->trustFile();
        eng::RefPtr<SocketManager> manager = SocketManager::createWithContext(context);
        eng::AutoreleasePool::drain();
        manager->MakeNewAccount();
        const auto end = std::chrono::steady_clock::now() + 10s;
        // No game loop runs here, so the test itself runs the tasks queued for the main thread.
        // After 10 seconds it goes on regardless, and the check of the account ID then fails.
        while (!manager->IsStateIdle() && std::chrono::steady_clock::now() < end) {
            eng::DrainMainThreadTasks();
            std::this_thread::sleep_for(1ms);
        }
        // Idle only says that the request is over; an ID of the right form in the settings shows
        // that it succeeded.
        EXPECT_TRUE(IsAccountIDFormat(settings.avatarInfo.accountID)) << server_->ServerLog();
        manager = nullptr;
        // Runs what is still queued while settings and context, declared in this block, exist.
        eng::DrainMainThreadTasks();
    }
    std::filesystem::remove_all(dir);
}

// 80 clients at once through the one proxy address: each is its own address to the server.
void ExpectNoneDropped(ProxiedServer& server, const Opener& open) {
    // Holds the connections open: a client that left this vector would close and no longer count
    // against the server's limits.
    std::vector<std::unique_ptr<tlstest::TlsClient>> clients;
    for (int i = 0; i < 80; ++i) {
        clients.push_back(open(server, Source(i)));
        ASSERT_NE(clients.back(), nullptr) << i << "\n" << server.ServerLog();
    }
    // One more whole exchange after them: by its end the server has seen all 80.
    ASSERT_NE(open(server, Source(100)), nullptr);
    // A client that was greeted may still be dropped by a later arrival, so each is looked at
    // again once all are in.
    for (size_t i = 0; i < clients.size(); ++i) EXPECT_FALSE(clients[i]->ClosedNow()) << "client " << i;
    const std::string log = server.ServerLog();
    // If the server saw the proxy's address instead, all 81 connections would count as one client,
    // and with a share of 64 it would drop 17.
    EXPECT_EQ(Count(log, "dropped to make room"), 0u) << log;
}

// One client past its share (64) loses its own oldest connections; 20 others keep theirs.
void ExpectOnlyTheOneClientDropped(ProxiedServer& server, const Opener& open) {
    const std::string heavy = Source(150);
    std::vector<std::unique_ptr<tlstest::TlsClient>> others, one;
    // The others connect first and so hold the oldest connections of all. A server that dropped
    // the oldest overall, not the oldest of the one client, would hit them, and the check below
    // would show it.
    for (int i = 0; i < 20; ++i) {
        others.push_back(open(server, Source(i)));
        ASSERT_NE(others.back(), nullptr) << i;
    }
    for (int i = 0; i < 80; ++i) {
        one.push_back(open(server, heavy));
        ASSERT_NE(one.back(), nullptr) << i;
    }
    // 80 connections against a share of 64 leave 16 too many, so numbers 0 to 15 must go.
    // WaitClosed is used because the close has to travel through the proxy and may arrive a little
    // later.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_TRUE(one[i]->WaitClosed()) << "the oldest of the one client: " << i;
    // The newest 64, numbers 16 to 79, are exactly the share and stay open.
    for (size_t i = 16; i < one.size(); ++i) EXPECT_FALSE(one[i]->ClosedNow()) << i;
    for (size_t i = 0; i < others.size(); ++i) EXPECT_FALSE(others[i]->ClosedNow()) << "another client " << i;
    const std::string log = server.ServerLog();
    // The line break fixes the end of the address, so a longer one with the same start cannot
    // match. This count shows that the server named the client's own address; the next, without an
    // address, shows that nobody else lost a connection.
    EXPECT_EQ(Count(log, "dropped to make room for " + heavy + "\n"), 16u) << log;
    EXPECT_EQ(Count(log, "dropped to make room"), 16u) << log;
}

// OpenWebSocket has a third parameter, and its default value is lost when the function is stored
// in an Opener; this wrapper has the two parameters that type calls with.
std::unique_ptr<tlstest::TlsClient> OpenPlainWebSocket(ProxiedServer& server, const std::string& source) {
    return OpenWebSocket(server, source);
}

TEST_P(ProxyTest, DistinctClientsOnTheGamePortAreNotOneAddress) {
    ExpectNoneDropped(*server_, OpenGame);
}

// Over https the proxy passes the address on in a different way than on the game port, so the same
// check is made again for this path.
TEST_P(ProxyTest, DistinctClientsByWebSocketAreNotOneAddress) {
    ExpectNoneDropped(*server_, OpenPlainWebSocket);
}

TEST_P(ProxyTest, OnTheGamePortTheShareHoldsForTheOneClientOnly) {
    ExpectOnlyTheOneClientDropped(*server_, OpenGame);
}

// The one client also writes X-Forwarded-For itself, a new address each time: it stays one client.
TEST_P(ProxyTest, ByWebSocketTheShareHoldsForTheOneClientOnlyWhateverItForges) {
    // Runs on over all calls, so the 100 connections of the test claim 100 different addresses,
    // ending in 2 to 101. A server that believed them would see no client above its share and drop
    // none, and the counts of 16 would fail.
    int forged = 0;
    ExpectOnlyTheOneClientDropped(*server_, [&forged](ProxiedServer& server, const std::string& source) {
        return OpenWebSocket(server, source, "203.0.113." + std::to_string(1 + ++forged % 250));
    });
}

// Runs each of the five tests once per proxy, ten in all; the name at the end tells which proxy a
// failure belongs to.
INSTANTIATE_TEST_SUITE_P(Proxies, ProxyTest, testing::Values(Proxy::Nginx, Proxy::Haproxy),
                         [](const testing::TestParamInfo<Proxy>& info) {
                             return info.param == Proxy::Nginx ? "nginx" : "haproxy";
                         });

} // namespace
