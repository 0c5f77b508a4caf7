// Byte ranges of the served files: a download resumed from where it broke gets the rest of the same
// copy (206), a range outside the file is refused (416), and whatever the server cannot honour as
// asked (several ranges, a stale If-Range, HEAD) gets the whole file.
#include "AdsTestSupport.h"
#include "HttpTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ads_test;
using http_test::RawExchange;

// Bytes that differ with their position, so a part from the wrong offset shows.
std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t state = seed;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

struct Reply {
    int status = 0;
    std::string head, body;
    std::string Header(const std::string& name) const {
        const size_t at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) return {};
        const size_t start = at + name.size() + 4;
        return head.substr(start, head.find("\r\n", start) - start);
    }
};

// The replies in bytes, one after another, each as long as its Content-Length says.
std::vector<Reply> Split(const std::string& bytes) {
    std::vector<Reply> replies;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos) break;
        Reply reply;
        reply.head = bytes.substr(at, end + 2 - at);
        reply.status = std::atoi(reply.head.c_str() + 9);
        const size_t length = std::stoul("0" + reply.Header("Content-Length"));
        reply.body = bytes.substr(end + 4, length);
        at = end + 4 + length;
        replies.push_back(std::move(reply));
    }
    return replies;
}

class HttpRangeTest : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(root_.path() + "/content/ad_info/a.plist", "<plist/>");
        WriteFile(root_.path() + "/web/big.3f2a9c1b.wasm", big_);
        WriteFile(root_.path() + "/web/big.3f2a9c1b.wasm.gz", packed_);
        server_ = std::make_unique<http_test::RunningFileServer>(root_.path() + "/content", HttpLimits{},
                                                                 root_.path() + "/web");
        ASSERT_TRUE(server_->started());
    }
    Reply Get(const std::string& target, const std::string& extra = "", const char* method = "GET") {
        const auto replies = Split(RawExchange(server_->port(), std::string(method) + " " + target +
                                                                    " HTTP/1.1\r\nHost: x\r\n" + extra +
                                                                    "Connection: close\r\n\r\n"));
        return replies.size() == 1 ? replies[0] : Reply{};
    }

    // Larger than one sendfile piece, so a part from the middle crosses pieces.
    const std::string big_ = Pattern(600 * 1024 + 7, 1);
    const std::string packed_ = Pattern(5000, 2);
    TempDir root_{"http-range"};
    std::unique_ptr<http_test::RunningFileServer> server_;
};

TEST_F(HttpRangeTest, ABrokenDownloadResumesWithTheRest) {
    // The first part, then the rest from where it stopped, pipelined on one connection: each reply's
    // length must be its part's for the next one to be read right.
    const size_t cut = 300 * 1024 + 3;
    const std::string request =
        "GET /big.3f2a9c1b.wasm HTTP/1.1\r\nHost: x\r\nRange: bytes=0-" + std::to_string(cut - 1) +
        "\r\n\r\nGET /big.3f2a9c1b.wasm HTTP/1.1\r\nHost: x\r\nRange: bytes=" + std::to_string(cut) +
        "-\r\nConnection: close\r\n\r\n";
    const auto replies = Split(RawExchange(server_->port(), request));
    ASSERT_EQ(replies.size(), 2u);
    const std::string size = std::to_string(big_.size());
    EXPECT_EQ(replies[0].status, 206);
    EXPECT_EQ(replies[0].Header("Content-Range"), "bytes 0-" + std::to_string(cut - 1) + "/" + size);
    EXPECT_EQ(replies[1].status, 206);
    EXPECT_EQ(replies[1].Header("Content-Range"),
              "bytes " + std::to_string(cut) + "-" + std::to_string(big_.size() - 1) + "/" + size);
    EXPECT_EQ(replies[1].Header("Content-Type"), "application/wasm");
    EXPECT_EQ(replies[1].Header("Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_TRUE(replies[0].body + replies[1].body == big_) << "the two parts are not the file";

    const Reply tail = Get("/big.3f2a9c1b.wasm", "Range: bytes=-10\r\n");
    EXPECT_EQ(tail.status, 206);
    EXPECT_TRUE(tail.body == big_.substr(big_.size() - 10));
}

TEST_F(HttpRangeTest, WhatIsServedForEachRangeRequest) {
    const Reply whole = Get("/big.3f2a9c1b.wasm");
    ASSERT_EQ(whole.status, 200);
    EXPECT_EQ(whole.Header("Accept-Ranges"), "bytes");
    EXPECT_EQ(whole.Header("Content-Range"), "");
    const std::string etag = whole.Header("ETag");
    const std::string gzipEtag = Get("/big.3f2a9c1b.wasm", "Accept-Encoding: gzip\r\n").Header("ETag");
    ASSERT_NE(etag, gzipEtag);
    const std::string size = std::to_string(big_.size());
    const struct {
        const char* name;
        std::string headers;
        const char* method;
        int status;
        std::string contentRange;
        std::string body;
    } cases[] = {
        {"If-Range with this copy's tag", "Range: bytes=10-19\r\nIf-Range: " + etag + "\r\n", "GET", 206,
         "bytes 10-19/" + size, big_.substr(10, 10)},
        {"If-Range with another tag", "Range: bytes=10-19\r\nIf-Range: \"other\"\r\n", "GET", 200, "", big_},
        {"If-Range with the weak form", "Range: bytes=10-19\r\nIf-Range: W/" + etag + "\r\n", "GET", 200, "",
         big_},
        {"If-Range with a date", "Range: bytes=10-19\r\nIf-Range: Fri, 31 Dec 2100 23:59:59 GMT\r\n", "GET",
         200, "", big_},
        {"past the end", "Range: bytes=" + size + "-\r\n", "GET", 416, "bytes */" + size,
         "range not satisfiable\n"},
        {"several ranges", "Range: bytes=0-9,20-29\r\n", "GET", 200, "", big_},
        {"a malformed range", "Range: bytes=9-5\r\n", "GET", 200, "", big_},
        {"two Range headers", "Range: bytes=0-9\r\nRange: bytes=20-29\r\n", "GET", 200, "", big_},
        {"HEAD ignores the range", "Range: bytes=10-19\r\n", "HEAD", 200, "", ""},
        {"a current copy is not ranged", "Range: bytes=10-19\r\nIf-None-Match: " + etag + "\r\n", "GET", 304,
         "", ""},
        // Ranges are of the copy sent: the compressed one for a client that takes gzip.
        {"the gzip copy", "Accept-Encoding: gzip\r\nRange: bytes=4000-\r\nIf-Range: " + gzipEtag + "\r\n",
         "GET", 206, "bytes 4000-4999/5000", packed_.substr(4000)},
        {"the plain copy's tag for the gzip copy",
         "Accept-Encoding: gzip\r\nRange: bytes=4000-\r\nIf-Range: " + etag + "\r\n", "GET", 200, "",
         packed_},
    };
    for (const auto& c : cases) {
        const Reply reply = Get("/big.3f2a9c1b.wasm", c.headers, c.method);
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.Header("Content-Range"), c.contentRange) << c.name;
        EXPECT_TRUE(reply.body == c.body) << c.name << ": a body of " << reply.body.size() << " bytes";
    }
    // The mediation files take ranges too.
    const Reply plist = Get("/fernwild/ad_info/a.plist", "Range: bytes=1-5\r\n");
    EXPECT_EQ(plist.status, 206);
    EXPECT_EQ(plist.body, "plist");
}

} // namespace
