/*
 * Runs an HttpClient against a loopback server and checks what its callers get back. A request's
 * completion stores the response in a map under its tag, usually with a note of whether it ran on
 * the main thread. Most tests send requests, let waitAndDrain wait for the worker and run the
 * queued completions, then read the map. The last three tests pair requests with a
 * reference-counted object that flags its own destruction, to pin down when the client lets go of
 * it.
 */
#include "LoopbackHttpServer.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TaskQueue.h"
#include "engine/io/HttpClient.h"
#include <gtest/gtest.h>
#include <map>

using eng::HttpClient;
using eng::HttpResponse;
using services_test::LoopbackHttpServer;

namespace {

// The response is kept by value, because the callback only gets a reference to it and the checks
// run later.
struct Completed {
    HttpResponse response;
    bool onMainThread = false;
};

// Sends requests and collects their completions; completions only arrive through the main-thread queue.
class HttpClientTest : public ::testing::Test {
protected:
    // Marking comes first: the completions record IsMainThread(), which has to mean the thread
    // running the test.
    void SetUp() override {
        eng::MarkMainThread();
        eng::DrainMainThreadTasks(); // nothing left over from other tests
    }

    // The tag is also the key in done, so requests within one test need distinct tags or a later
    // completion overwrites an earlier one.
    void get(const std::string& path, const std::string& tag, eng::RefPtr<eng::Ref> keepAlive = nullptr) {
        client.get(
            server.url(path), tag,
            [this](const HttpResponse& r) {
                done[r.tag] = {r, eng::IsMainThread()};
            },
            keepAlive);
    }

    // Waits (up to 20 s) until the worker has queued every completion, then checks that none ran
    // before the main thread drained its tasks, and drains them.
    void waitAndDrain() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (client.inFlight() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A fatal assertion leaves only this helper, so after a timeout nothing is drained and the
        // test body goes on.
        ASSERT_EQ(client.inFlight(), 0u);
        // This also limits a test to one waitAndDrain call, since a second would find the first
        // call's results in done.
        EXPECT_TRUE(done.empty()) << "a completion ran before the main thread drained its tasks";
        eng::DrainMainThreadTasks();
    }

    LoopbackHttpServer server;
    // Declared after server and so destroyed before it: the server is still there while the client
    // goes down.
    HttpClient client;
    std::map<std::string, Completed> done;
};

TEST_F(HttpClientTest, SuccessAndNotFoundCompleteOnTheMainThread) {
    get("/ok", "ok");
    get("/missing", "missing");
    waitAndDrain();
    // Counted before the lookups, because operator[] would insert a default entry for a tag that
    // never completed.
    ASSERT_EQ(done.size(), 2u);

    const Completed& ok = done["ok"];
    EXPECT_TRUE(ok.onMainThread);
    EXPECT_TRUE(ok.response.succeeded);
    EXPECT_EQ(ok.response.statusCode, 200);
    EXPECT_EQ(ok.response.body, "hello");
    EXPECT_EQ(ok.response.tag, "ok");

    const Completed& missing = done["missing"];
    EXPECT_TRUE(missing.onMainThread);
    EXPECT_FALSE(missing.response.succeeded);
    // An HTTP error keeps its status code, unlike the timeout and refused connection below, which
    // report 0.
    EXPECT_EQ(missing.response.statusCode, 404);
    EXPECT_FALSE(missing.response.error.empty());
}

TEST_F(HttpClientTest, ServerThatNeverAnswersTimesOut) {
    // Both limits are far below the 20 s of waitAndDrain, so the client's own timeout has to end
    // the request.
    client.setTimeouts(std::chrono::milliseconds(500), std::chrono::milliseconds(800));
    get("/silent", "silent");
    waitAndDrain();
    ASSERT_EQ(done.count("silent"), 1u);
    EXPECT_FALSE(done["silent"].response.succeeded);
    EXPECT_EQ(done["silent"].response.statusCode, 0);
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
    int freePort;
    {
        // This server exists only to learn a port number; the end of the scope destroys it before
        // the request is sent.
        LoopbackHttpServer gone;
        freePort = gone.port();
    }
    client.get("http://127.0.0.1:" + std::to_string(freePort) + "/ok", "refused",
               [this](const HttpResponse& r) {
                   done[r.tag] = {r, eng::IsMainThread()};
               });
    waitAndDrain();
    EXPECT_FALSE(done["refused"].response.succeeded);
    EXPECT_EQ(done["refused"].response.statusCode, 0);
}

TEST_F(HttpClientTest, BodyCapIsFourMebibytesWithOrWithoutALength) {
    const size_t cap = HttpClient::kMaxBodyBytes;
    // 4 << 20 is 4,194,304 bytes. The cap is inclusive: a body of exactly that size succeeds and
    // one of 4,194,305 fails.
    ASSERT_EQ(cap, 4u << 20);
    get("/size/" + std::to_string(cap), "at-cap");
    get("/size/" + std::to_string(cap + 1), "over-cap");
    get("/stream/" + std::to_string(cap), "stream-at-cap");
    get("/stream/" + std::to_string(cap + 1), "stream-over-cap");
    waitAndDrain();
    ASSERT_EQ(done.size(), 4u);
    for (const char* tag : {"at-cap", "stream-at-cap"}) {
        EXPECT_TRUE(done[tag].response.succeeded) << tag << ": " << done[tag].response.error;
        EXPECT_EQ(done[tag].response.body.size(), cap) << tag;
    }
    for (const char* tag : {"over-cap", "stream-over-cap"}) {
        EXPECT_FALSE(done[tag].response.succeeded) << tag;
        // An oversized body is dropped whole, not handed over cut at the cap.
        EXPECT_TRUE(done[tag].response.body.empty()) << tag;
    }
}

TEST_F(HttpClientTest, SeveralRequestsAreInFlightAtOnce) {
    constexpr int kCount = 5;
    // All five requests are sent before any waiting, each with the total in its path; tags g0 to
    // g4 keep their results apart.
    for (int i = 0; i < kCount; ++i) get("/gather/" + std::to_string(kCount), "g" + std::to_string(i));
    waitAndDrain();
    ASSERT_EQ(done.size(), size_t(kCount));
    for (auto& [tag, c] : done) {
        EXPECT_TRUE(c.response.succeeded) << tag;
        EXPECT_EQ(c.response.body, "together") << tag;
    }
}

TEST_F(HttpClientTest, RedirectsFollowOnlyHttp) {
    get("/to-ok", "to-ok");
    get("/to-file", "to-file");
    waitAndDrain();
    EXPECT_TRUE(done["to-ok"].response.succeeded);
    EXPECT_EQ(done["to-ok"].response.body, "hello");
    EXPECT_FALSE(done["to-file"].response.succeeded);
    EXPECT_EQ(done["to-file"].response.body, "");
}

TEST_F(HttpClientTest, OtherSchemesAreRefused) {
    // The thread flag is simply set here, as only the outcome is checked. The refusal must still
    // wait for the drain, or waitAndDrain reports it.
    client.get("file:///etc/hostname", "file", [this](const HttpResponse& r) { done[r.tag] = {r, true}; });
    waitAndDrain();
    ASSERT_EQ(done.count("file"), 1u);
    EXPECT_FALSE(done["file"].response.succeeded);
    EXPECT_TRUE(done["file"].response.body.empty());
}

// Sets a flag when its last reference goes. The flag belongs to the test and must outlive the
// object.
class Requester : public eng::Ref {
public:
    explicit Requester(bool* destroyed) : destroyed_(destroyed) {}
    ~Requester() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

TEST_F(HttpClientTest, RequesterStaysAliveUntilItsCompletionHasRun) {
    bool destroyed = false;
    bool aliveInCompletion = false;
    {
        // Once this scope ends, only a reference held by the client can keep the object alive
        // until the completion runs.
        eng::RefPtr<eng::Ref> keep = eng::adopt(new Requester(&destroyed));
        client.get(
            server.url("/ok"), "kept", [&](const HttpResponse&) { aliveInCompletion = !destroyed; }, keep);
    }
    EXPECT_FALSE(destroyed);
    waitAndDrain();
    EXPECT_TRUE(aliveInCompletion);
    EXPECT_TRUE(destroyed);
}

TEST_F(HttpClientTest, ShutdownAbandonsRunningRequestsAndReleasesTheirRequesters) {
    bool destroyed = false;
    bool ran = false;
    {
        eng::RefPtr<eng::Ref> keep = eng::adopt(new Requester(&destroyed));
        client.get(
            server.url("/silent"), "abandoned", [&](const HttpResponse&) { ran = true; }, keep);
    }
    // Let the worker start the transfer, then stop it.
    while (server.requestsSeen() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The requester must be released by the time this returns, since the flag is read with no
    // drain in between.
    client.shutdown();
    EXPECT_TRUE(destroyed);
    // Drained so that a completion still in the queue would run and set the flag checked next.
    eng::DrainMainThreadTasks();
    EXPECT_FALSE(ran);

    // After shutdown a request fails at once, still on the main thread.
    client.get(server.url("/ok"), "late", [this](const HttpResponse& r) {
        done[r.tag] = {r, eng::IsMainThread()};
    });
    // There is no wait before this drain, so the failure must already be queued when get()
    // returns.
    eng::DrainMainThreadTasks();
    ASSERT_EQ(done.count("late"), 1u);
    EXPECT_FALSE(done["late"].response.succeeded);
    EXPECT_TRUE(done["late"].onMainThread);
    client.shutdown(); // twice is fine
}

// Without libcurl a request fails like a network error, on the main thread, keep-alive released;
// a second request tries no new load and fails the same way.
TEST_F(HttpClientTest, MissingLibraryFailsEveryRequestCleanly) {
    eng::SetLogQuiet(true);
    HttpClient offline("libmarrowgate-no-such-curl.so");
    bool destroyed = false;
    for (const char* tag : {"first", "second"}) {
        {
            eng::RefPtr<eng::Ref> keep = eng::adopt(new Requester(&destroyed));
            offline.get(
                server.url("/ok"), tag,
                [this](const HttpResponse& r) {
                    done[r.tag] = {r, eng::IsMainThread()};
                },
                keep);
        }
        // Nothing is left to wait for: the failure is queued within get(), so the loop drains
        // directly.
        EXPECT_EQ(offline.inFlight(), 0u);
        eng::DrainMainThreadTasks();
        ASSERT_EQ(done.count(tag), 1u);
        EXPECT_FALSE(done[tag].response.succeeded);
        EXPECT_EQ(done[tag].response.statusCode, 0);
        EXPECT_FALSE(done[tag].response.error.empty());
        EXPECT_TRUE(done[tag].onMainThread);
        EXPECT_TRUE(destroyed);
        // Reset so that the second round has to prove the release of its own requester.
        destroyed = false;
    }
    // The URL pointed at a running server, so a count of zero shows that no request left the
    // client.
    EXPECT_EQ(server.requestsSeen(), 0);
    offline.shutdown();
    eng::SetLogQuiet(false);
}

} // namespace
