// The web game's page on the server's HTTP side: "/" and plain names from the web directory with the
// types a browser insists on, the compressed copy only for a client that takes gzip, nothing outside
// the directory, and no page at all without one.
#include "AdsTestSupport.h"
#include "HttpTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ads_test;
using http_test::RawExchange;

// content and web are sibling folders with secret.txt beside them, so a path that climbs out of
// the web directory would find a real file.
class WebPageTest : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(root_.path() + "/content/ad_info/a.plist", "<plist/>");
        WriteFile(root_.path() + "/web/index.html", "<!doctype html>");
        // The two copies have different bodies, neither of them real WebAssembly or gzip data, so
        // a test can tell from the text which file was sent.
        WriteFile(root_.path() + "/web/marrowgate.wasm", "plain-wasm");
        WriteFile(root_.path() + "/web/marrowgate.wasm.gz", "gzipped-wasm");
        WriteFile(root_.path() + "/web/page.js", "js");
        WriteFile(root_.path() + "/web/manifest.webmanifest", "{}");
        WriteFile(root_.path() + "/secret.txt", "outside");
        // The limits are spelled out only to reach the third argument, the web directory.
        server_ = std::make_unique<http_test::RunningFileServer>(root_.path() + "/content", HttpLimits{},
                                                                 root_.path() + "/web");
        ASSERT_TRUE(server_->started());
    }
    // Here extra is added in front of the closing header and does not replace it. Each header
    // passed in must end with its own line break.
    std::string Get(const std::string& target, const std::string& extra = "") {
        return RawExchange(server_->port(), "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra +
                                                "Connection: close\r\n\r\n");
    }
    static int Status(const std::string& reply) {
        return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
    }
    // A reply without a blank line gives an empty body, the same as a reply with none.
    static std::string Body(const std::string& reply) {
        const size_t at = reply.find("\r\n\r\n");
        return at == std::string::npos ? "" : reply.substr(at + 4);
    }

    TempDir root_{"web"};
    std::unique_ptr<http_test::RunningFileServer> server_;
};

TEST_F(WebPageTest, ServesThePageWithBrowserTypes) {
    struct Case {
        const char* target;
        const char* type;
    };
    // "/" stands for index.html, and a query after the name is ignored. These requests name no
    // accepted encoding, so even marrowgate.wasm, which has a compressed copy, must come without
    // Content-Encoding.
    for (const Case& c :
         {Case{"/", "text/html; charset=utf-8"},
          Case{"/index.html?script=x.play", "text/html; charset=utf-8"},
          Case{"/marrowgate.wasm", "application/wasm"}, Case{"/page.js", "text/javascript; charset=utf-8"},
          Case{"/manifest.webmanifest", "application/manifest+json"}}) {
        const std::string reply = Get(c.target);
        EXPECT_EQ(Status(reply), 200) << c.target;
        EXPECT_NE(reply.find(std::string("Content-Type: ") + c.type + "\r\n"), std::string::npos) << c.target;
        EXPECT_EQ(reply.find("Content-Encoding"), std::string::npos) << c.target;
    }
    // The ad settings are still where the game looks for them.
    EXPECT_EQ(Status(Get("/fernwild/ad_info/a.plist")), 200);
}

TEST_F(WebPageTest, GzipCopyOnlyForClientsThatTakeIt) {
    const std::string plain = Get("/marrowgate.wasm");
    EXPECT_EQ(Body(plain), "plain-wasm");
    // gzip is second in the header, so the server has to search the list and not just compare its
    // start.
    const std::string packed = Get("/marrowgate.wasm", "Accept-Encoding: deflate, gzip\r\n");
    EXPECT_EQ(Body(packed), "gzipped-wasm");
    EXPECT_NE(packed.find("Content-Encoding: gzip\r\n"), std::string::npos);
    // The type is that of the name asked for and not of the .gz file. Browsers compile WebAssembly
    // while it streams in only under this type.
    EXPECT_NE(packed.find("Content-Type: application/wasm\r\n"), std::string::npos);
    // Without a compressed copy the file goes as it is.
    const std::string js = Get("/page.js", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(Body(js), "js");
    EXPECT_EQ(js.find("Content-Encoding"), std::string::npos);
}

TEST_F(WebPageTest, NothingOutsideTheWebDirectory) {
    // The web directory is itself the root of these paths, so "/web/index.html" names nothing. The
    // last target treats an existing file as a folder.
    for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/web/index.html", "//etc/passwd",
                               "/..", "/.", "/missing.js", "/marrowgate.wasm.gz/x"}) {
        const std::string reply = Get(target);
        EXPECT_EQ(Status(reply), 404) << target;
        EXPECT_EQ(reply.find("outside"), std::string::npos) << target;
    }
}

TEST(WebPageOff, NoWebDirectoryNoPage) {
    TempDir root{"noweb"};
    // An index.html does exist in the content directory, so the 404 shows that this directory does
    // not stand in for the missing web directory.
    WriteFile(root.path() + "/content/index.html", "not the page");
    http_test::RunningFileServer server(root.path() + "/content");
    ASSERT_TRUE(server.started());
    const std::string reply =
        RawExchange(server.port(), "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(std::atoi(reply.c_str() + 9), 404);
}

} // namespace
