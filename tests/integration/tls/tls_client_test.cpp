// The game's connection over TLS: nginx terminates TLS in front of a real game server on loopback, with
// one port per certificate. The certificate that chains to the test's CA and names the host lets the
// game make its account and fetch the ranking; a certificate for another name, an expired one and one
// from a CA nobody trusts are refused before anything of the account leaves the game.
#include "engine/core/Log.h"
#include "engine/core/TaskQueue.h"
#include "online/SocketManager.h"
#include "save/CSettings.h"
#include "server/IdGenerator.h"
#include "server/test_server_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/test_ca.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Delegate : SocketManagerDelegate {
    int checkCalls = 0, checkResult = -99;
    void OnRecvSystemResCheckFriendID(int result, const char*) override {
        ++checkCalls;
        checkResult = result;
    }
};

bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 10000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        eng::DrainMainThreadTasks();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
}

ServerConfig QuickConfig() {
    ServerConfig config;
    config.idleTimeoutSeconds = 1;
    return config;
}

// The certificates, the server and one nginx for every case, made once.
class TlsProxy {
public:
    TlsProxy() : dir_(testserver::MakeTempDir()), ca_(dir_, "trusted-ca"), stranger_(dir_, "unknown-ca") {
        Start();
    }
    ~TlsProxy() {
        nginx_.reset();
        server_.Stop();
        std::filesystem::remove_all(dir_);
    }

    const std::string& skip() const { return skip_; }
    const std::string& failure() const { return failure_; }
    int Port(const std::string& name) const { return ports_.at(name); }
    std::string TrustFile() const { return ca_.certificate(); }
    testserver::RunningServer& server() { return server_; }
    const std::string& dir() const { return dir_; }

private:
    void Start() {
        const std::string nginx = childtest::FindProgram("nginx");
        const std::string module = "/usr/lib/nginx/modules/ngx_stream_module.so";
        if (nginx.empty()) return Skip("nginx not found");
        if (!ca_.ok()) return Skip(ca_.failure());
        if (!stranger_.ok()) return Skip(stranger_.failure());
        const bool dynamicStream = std::filesystem::exists(module);
        if (!dynamicStream && std::system((nginx + " -V 2>&1 | grep -q -- '--with-stream '").c_str()) != 0)
            return Skip("nginx has no stream module");
        if (!server_.started()) return Fail("server: " + server_.error());

        const std::map<std::string, std::string> certificates = {
            {"good", ca_.Issue("good", "DNS:localhost,IP:127.0.0.1")},
            {"wrong-name", ca_.Issue("wrong-name", "DNS:other.example")},
            {"expired", ca_.Issue("expired", "DNS:localhost,IP:127.0.0.1", true)},
            {"unknown-ca", stranger_.Issue("stranger", "DNS:localhost,IP:127.0.0.1")},
        };
        if (!ca_.ok() || !stranger_.ok()) return Fail(ca_.ok() ? stranger_.failure() : ca_.failure());

        std::ofstream conf(dir_ + "/nginx.conf");
        if (dynamicStream) conf << "load_module " << module << ";\n";
        conf << "daemon off;\nworker_processes 1;\npid " << dir_ << "/nginx.pid;\nerror_log " << dir_
             << "/error.log info;\nevents { worker_connections 64; }\nstream {\n";
        std::vector<int> ports;
        for (const auto& [name, stem] : certificates) {
            ports_[name] = childtest::FreePort();
            ports.push_back(ports_[name]);
            conf << "  server {\n    listen 127.0.0.1:" << ports_[name] << " ssl;\n    ssl_certificate "
                 << stem << ".pem;\n    ssl_certificate_key " << stem
                 << ".key;\n    proxy_pass 127.0.0.1:" << server_.port() << ";\n  }\n";
        }
        conf << "}\n";
        conf.close();
        nginx_ = std::make_unique<childtest::ChildProcess>(
            std::vector<std::string>{nginx, "-p", dir_, "-c", dir_ + "/nginx.conf", "-e",
                                     dir_ + "/error.log"},
            dir_ + "/nginx.out");
        if (!nginx_->WaitForPorts(ports))
            return Fail("nginx did not start: " + nginx_->Log() + childtest::ReadFile(dir_ + "/error.log"));
    }
    void Skip(const std::string& why) { skip_ = why; }
    void Fail(const std::string& why) { failure_ = why; }

    std::string dir_;
    tlstest::TestCa ca_;
    tlstest::TestCa stranger_;
    testserver::RunningServer server_{QuickConfig()};
    std::map<std::string, int> ports_;
    std::unique_ptr<childtest::ChildProcess> nginx_;
    std::string skip_, failure_;
};

class TlsClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() { proxy_ = new TlsProxy(); }
    static void TearDownTestSuite() {
        delete proxy_;
        proxy_ = nullptr;
    }
    void SetUp() override {
        eng::SetLogQuiet(true);
        if (!proxy_->skip().empty()) GTEST_SKIP() << proxy_->skip();
        ASSERT_TRUE(proxy_->failure().empty()) << proxy_->failure();
        settingsDir_ =
            proxy_->dir() + "/settings-" + testing::UnitTest::GetInstance()->current_test_info()->name();
        settings_ = std::make_unique<CSettings>(settingsDir_);
        settings_->Load();
    }
    void TearDown() override {
        Pump([] { return false; }, 20ms);
    }

    eng::RefPtr<SocketManager> Manager(const std::string& certificate,
                                       const std::string& host = "localhost") {
        SocketManagerContext context;
        context.settings = settings_.get();
        context.host = host;
        context.port = proxy_->Port(certificate);
        context.tls = true;
        context.extraTrustFile = proxy_->TrustFile();
        eng::RefPtr<SocketManager> manager = SocketManager::createWithContext(context);
        eng::AutoreleasePool::drain();
        return manager;
    }
    bool Idle(SocketManager* manager) {
        return Pump([&] { return manager->IsStateIdle(); });
    }

    static TlsProxy* proxy_;
    std::string settingsDir_;
    std::unique_ptr<CSettings> settings_;
};

TlsProxy* TlsClientTest::proxy_ = nullptr;

TEST_F(TlsClientTest, TrustedCertificateCarriesTheGameProtocol) {
    // By name and by address: the certificate names both.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        settings_->avatarInfo = {};
        settings_->avatarInfo.nickName = "Tess";
        eng::RefPtr<SocketManager> manager = Manager("good", host);
        manager->MakeNewAccount();
        ASSERT_TRUE(Idle(manager.get())) << host;
        EXPECT_TRUE(IsAccountIDFormat(settings_->avatarInfo.accountID)) << host;
        ASSERT_FALSE(settings_->avatarInfo.friendID.empty()) << host;

        // A request that carries the account and has an answer, on a fresh connection.
        Delegate delegate;
        manager->ReqCheckFriendID(settings_->avatarInfo.friendID.c_str(), &delegate);
        ASSERT_TRUE(Idle(manager.get())) << host;
        EXPECT_EQ(delegate.checkCalls, 1) << host;
        EXPECT_EQ(delegate.checkResult, 1) << host;
    }
}

TEST_F(TlsClientTest, UnverifiedCertificatesAreRefusedBeforeTheAccountIsSent) {
    // An account of its own, made through the trusted port, so that the refused requests would carry it.
    {
        eng::RefPtr<SocketManager> manager = Manager("good");
        manager->MakeNewAccount();
        ASSERT_TRUE(Idle(manager.get()));
        ASSERT_FALSE(settings_->avatarInfo.friendID.empty());
    }
    struct Case {
        const char* certificate;
        const char* host;
    };
    const Case cases[] = {
        {"wrong-name", "localhost"}, // chains to the trusted CA, names another host
        {"expired", "localhost"},    // the trusted CA's, out of date
        {"unknown-ca", "localhost"}, // the right name from a CA nobody trusts
    };
    for (const Case& c : cases) {
        const uint64_t served = proxy_->server().server().ServedCount();
        eng::RefPtr<SocketManager> manager = Manager(c.certificate, c.host);
        Delegate delegate;
        const auto start = std::chrono::steady_clock::now();
        manager->ReqCheckFriendID(settings_->avatarInfo.friendID.c_str(), &delegate);
        // Refused at the handshake: the request ends at once as one without an answer, the game's offline
        // path, well before any time-out.
        ASSERT_TRUE(Idle(manager.get())) << c.certificate;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.certificate;
        EXPECT_EQ(delegate.checkCalls, 1) << c.certificate;
        EXPECT_EQ(delegate.checkResult, -1) << c.certificate;
        // The server never saw the request: the proxy had nothing to pass on.
        EXPECT_EQ(proxy_->server().server().ServedCount(), served) << c.certificate;
    }
}

} // namespace
