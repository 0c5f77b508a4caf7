// Caching of the served files: every file carries an ETag and a Last-Modified date and is answered 304
// when the client's copy is current; a name with a content hash is cached for a year, every other
// file (the page's index.html among them) is revalidated.
#include "AdsTestSupport.h"
#include "HttpTestSupport.h"

#include "server/HttpContent.h"

#include <gtest/gtest.h>

namespace {

using namespace ads_test;
using http_test::RawExchange;

// Starts a real server over a content folder and a web folder and checks the caching headers in
// its raw replies. Get sends one request, and the static helpers cut status, header and body out
// of the reply text. The first test looks at fresh replies by kind of file name; the second sends
// the tags and dates it received back as conditions and expects 304 or 200. The date functions are
// tested on their own, without a server.
class HttpCachingTest : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(root_.path() + "/content/ad_info/a.plist", "<plist/>");
        WriteFile(root_.path() + "/web/index.html", "<!doctype html>");
        WriteFile(root_.path() + "/web/marrowgate.3f2a9c1b.wasm", "plain-wasm");
        WriteFile(root_.path() + "/web/marrowgate.3f2a9c1b.wasm.gz", "gzipped-wasm");
        WriteFile(root_.path() + "/web/page.js", "js");
        // One digit short of the eight in 3f2a9c1b, so this name must fall on the revalidated
        // side.
        WriteFile(root_.path() + "/web/page.1234567.js", "seven digits are no hash");
        server_ = std::make_unique<http_test::RunningFileServer>(root_.path() + "/content", HttpLimits{},
                                                                 root_.path() + "/web");
        ASSERT_TRUE(server_->started());
    }
    // RawExchange reads until the server closes, so without "Connection: close" each call would
    // wait for its two-second time-out. Lines in extra must each bring their own CRLF.
    std::string Get(const std::string& target, const std::string& extra = "", const char* method = "GET") {
        return RawExchange(server_->port(), std::string(method) + " " + target + " HTTP/1.1\r\nHost: x\r\n" +
                                                extra + "Connection: close\r\n\r\n");
    }
    // "HTTP/1.1 " is 9 characters long, so the number starts at offset 9: "HTTP/1.1 304 ..." gives
    // 304. An empty or cut-off reply gives 0.
    static int Status(const std::string& reply) {
        return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
    }
    // The 4 is the CRLF before the name plus the ": " after it. A match behind the blank line
    // belongs to the body and does not count. The name is matched with its case, and a missing
    // header gives an empty string.
    static std::string Header(const std::string& reply, const std::string& name) {
        const size_t at = reply.find("\r\n" + name + ": ");
        if (at == std::string::npos || at > reply.find("\r\n\r\n")) return {};
        const size_t start = at + name.size() + 4;
        return reply.substr(start, reply.find("\r\n", start) - start);
    }
    static std::string Body(const std::string& reply) {
        const size_t at = reply.find("\r\n\r\n");
        return at == std::string::npos ? "" : reply.substr(at + 4);
    }

    TempDir root_{"http-caching"};
    std::unique_ptr<http_test::RunningFileServer> server_;
};

TEST_F(HttpCachingTest, HashedNamesAreImmutableAndTheRestIsRevalidated) {
    // 31536000 seconds are 365 days of 86400. The plist comes from the content folder, under the
    // /fernwild prefix; the other targets come from the web folder.
    const struct {
        const char* target;
        const char* cacheControl;
    } cases[] = {
        {"/", "no-cache"},
        {"/index.html", "no-cache"},
        {"/page.js", "no-cache"},
        {"/page.1234567.js", "no-cache"},
        {"/marrowgate.3f2a9c1b.wasm", "public, max-age=31536000, immutable"},
        {"/fernwild/ad_info/a.plist", "no-cache"},
    };
    for (const auto& c : cases) {
        const std::string reply = Get(c.target);
        EXPECT_EQ(Status(reply), 200) << c.target;
        EXPECT_EQ(Header(reply, "Cache-Control"), c.cacheControl) << c.target;
        EXPECT_FALSE(Header(reply, "ETag").empty()) << c.target;
        // The length of the fixed form, as in "Sun, 06 Nov 1994 08:49:37 GMT".
        EXPECT_EQ(Header(reply, "Last-Modified").size(), 29u) << c.target;
    }
    EXPECT_EQ(Header(Get("/missing.js"), "ETag"), "");
}

TEST_F(HttpCachingTest, ConditionalRequestsAreAnsweredNotModifiedWhenCurrent) {
    const std::string first = Get("/");
    const std::string etag = Header(first, "ETag");
    const std::string date = Header(first, "Last-Modified");
    ASSERT_FALSE(etag.empty());
    // The same target has two stored copies, and the request's Accept-Encoding picks one. If they
    // shared a tag, a client holding one copy could be told that it is current for the other.
    const std::string gzipEtag =
        Header(Get("/marrowgate.3f2a9c1b.wasm", "Accept-Encoding: gzip\r\n"), "ETag");
    const std::string plainEtag = Header(Get("/marrowgate.3f2a9c1b.wasm"), "ETag");
    EXPECT_NE(gzipEtag, plainEtag) << "the two copies of a file share a tag";
    // A tag decides alone when both conditions are sent, a date that cannot be parsed is ignored,
    // and "*" matches only a file that exists, so the missing one stays 404.
    const struct {
        const char* name;
        std::string target;
        std::string headers;
        int status;
    } cases[] = {
        {"same tag", "/", "If-None-Match: " + etag + "\r\n", 304},
        {"tag among others", "/", "If-None-Match: \"x\", " + etag + "\r\n", 304},
        {"weak form of the tag", "/", "If-None-Match: W/" + etag + "\r\n", 304},
        {"any tag", "/", "If-None-Match: *\r\n", 304},
        {"other tag", "/", "If-None-Match: \"other\"\r\n", 200},
        {"same date", "/", "If-Modified-Since: " + date + "\r\n", 304},
        {"a later date", "/", "If-Modified-Since: Fri, 31 Dec 2100 23:59:59 GMT\r\n", 304},
        {"an earlier date", "/", "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n", 200},
        {"no date", "/", "If-Modified-Since: yesterday\r\n", 200},
        {"a tag overrules a date", "/",
         "If-None-Match: \"other\"\r\nIf-Modified-Since: Fri, 31 Dec 2100 23:59:59 GMT\r\n", 200},
        {"the plain copy's tag for the gzip copy", "/marrowgate.3f2a9c1b.wasm",
         "Accept-Encoding: gzip\r\nIf-None-Match: " + plainEtag + "\r\n", 200},
        {"the gzip copy's tag", "/marrowgate.3f2a9c1b.wasm",
         "Accept-Encoding: gzip\r\nIf-None-Match: " + gzipEtag + "\r\n", 304},
        {"a missing file", "/missing.js", "If-None-Match: *\r\n", 404},
    };
    for (const auto& c : cases) {
        const std::string reply = Get(c.target, c.headers);
        EXPECT_EQ(Status(reply), c.status) << c.name;
        // A 304 has no body and here no length, but it repeats the tag and the caching rule for
        // the client's stored copy.
        if (c.status == 304) {
            EXPECT_EQ(Body(reply), "") << c.name;
            EXPECT_EQ(Header(reply, "Content-Length"), "") << c.name;
            EXPECT_FALSE(Header(reply, "ETag").empty()) << c.name;
            EXPECT_FALSE(Header(reply, "Cache-Control").empty()) << c.name;
        }
    }
    EXPECT_EQ(Status(Get("/", "If-None-Match: " + etag + "\r\n", "HEAD")), 304);

    // A changed file has a new tag: the old one no longer matches.
    WriteFile(root_.path() + "/web/index.html", "<!doctype html><title>new</title>");
    // Status 200 with the new body shows that the running server notices the rewritten file
    // without a restart.
    const std::string changed = Get("/", "If-None-Match: " + etag + "\r\n");
    EXPECT_EQ(Status(changed), 200);
    EXPECT_EQ(Body(changed), "<!doctype html><title>new</title>");
}

TEST(HttpDates, FormatAndParseTheFixedForm) {
    EXPECT_EQ(HttpContent::HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(HttpContent::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    // In order: the two older date forms, a missing zone, an unknown month, hour 25 and an empty
    // string. Each gives -1, the value for "not a date".
    for (const char* bad :
         {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "Sun, 06 Nov 1994 08:49:37",
          "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT", ""})
        EXPECT_EQ(HttpContent::ParseHttpDate(bad), -1) << bad;
}

} // namespace
