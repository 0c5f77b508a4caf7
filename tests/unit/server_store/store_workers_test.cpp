// The database workers with a store whose commits we control: requests that arrive while a group is
// being served share the next group and its one commit, and when a commit fails no request of its
// group is acknowledged.
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "server/StoreWorkers.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class FakeStore final : public GameStore {
public:
    bool CreateAccount(int32_t, std::string& accountID, std::string& friendID) override {
        accountID = std::string(32, 'a');
        friendID = "1234567890";
        return true;
    }
    bool SetAvatarInfo(const std::string&, const std::string&, int32_t) override { return true; }
    std::optional<PlayerProfile> FindByFriendID(const std::string&) override { return std::nullopt; }
    bool SubmitScore(const std::string&, int32_t, int32_t, int32_t) override { return true; }
    bool RecordAppIconClick(int32_t, int32_t, int32_t) override { return true; }
    std::vector<RankingRow> TimeRanking(int) override { return {}; }
    std::vector<RankingRow> CoinRanking(int) override { return {}; }
    std::optional<int32_t> FirstTimeOf(const std::string&) override { return 0; }
    std::optional<int32_t> TimeRankOf(const std::string&) override { return std::nullopt; }
    int MaxGroup() const override { return 64; }
    bool BeginGroup() override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++groups_;
        entered_.notify_all();
        // The first group waits until the test lets it go, so that later requests queue up.
        released_.wait(lock, [this] { return release_; });
        return true;
    }
    bool CommitGroup() override { return commits_; }
    bool Healthy() const override { return true; }
    bool Ping() override { return true; }
    int SchemaVersion() override { return kSchemaVersion; }

    void WaitForGroups(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_.wait(lock, [&] { return groups_ >= n; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    int Groups() {
        std::lock_guard<std::mutex> lock(mutex_);
        return groups_;
    }
    bool commits_ = true;

private:
    std::mutex mutex_;
    std::condition_variable entered_, released_;
    int groups_ = 0;
    bool release_ = false;
};

std::vector<StoreDone> WaitDone(StoreWorkers& workers, size_t count) {
    std::vector<StoreDone> all;
    while (all.size() < count) {
        pollfd p{workers.DoneEvent(), POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        for (StoreDone& d : workers.TakeDone()) all.push_back(std::move(d));
    }
    return all;
}

StoreJob MakeAccountJob(uint64_t ticket) {
    CPacketSystemReqMakeAccount request;
    request.Create(1);
    return {
        ticket, std::vector<uint8_t>(request.GetData(), request.GetData() + request.GetDataSize()), true, {}};
}

StoreJob RankingJob(uint64_t ticket) {
    CPacketScoreReqRanking request;
    request.Create("");
    return {ticket,
            std::vector<uint8_t>(request.GetData(), request.GetData() + request.GetDataSize()),
            false,
            {}};
}

// Reads that queue up while every worker is in a group of writes go in a group of their own, not in
// the next writes' transaction and commit; the writes waiting with them go next, in one group.
TEST(StoreWorkersLanesTest, ReadsAreGroupedApartFromWrites) {
    ServerConfig config;
    std::vector<FakeStore*> stores;
    StoreWorkers workers(config);
    std::mutex mutex;
    std::vector<std::pair<size_t, bool>> groups; // size, in a transaction
    workers.SetGroupObserver([&](size_t size, bool grouped, bool) {
        std::lock_guard<std::mutex> lock(mutex);
        groups.emplace_back(size, grouped);
    });
    std::string error;
    ASSERT_TRUE(workers.Start(
        2,
        [&](std::string&) {
            auto made = std::make_unique<FakeStore>();
            stores.push_back(made.get());
            return std::unique_ptr<GameStore>(std::move(made));
        },
        error));
    // Lets every held group go at the end, whatever failed before.
    struct Releaser {
        std::vector<FakeStore*>& stores;
        ~Releaser() {
            for (FakeStore* store : stores) store->Release();
        }
    } releaser{stores};
    const auto held = [&] { return stores[0]->Groups() + stores[1]->Groups(); };
    for (uint64_t t = 1; t <= 2; ++t) {
        workers.Submit(MakeAccountJob(t)); // each holds one worker in its group
        while (held() < int(t)) std::this_thread::yield();
    }
    workers.Submit(MakeAccountJob(3));
    for (uint64_t t = 10; t <= 12; ++t) workers.Submit(RankingJob(t));
    workers.Submit(MakeAccountJob(4));
    for (FakeStore* store : stores) store->Release();
    const std::vector<StoreDone> done = WaitDone(workers, 7);
    ASSERT_EQ(done.size(), 7u);
    for (const StoreDone& d : done) EXPECT_TRUE(d.result.served) << d.ticket;
    workers.Stop();
    std::sort(groups.begin(), groups.end());
    const std::vector<std::pair<size_t, bool>> want = {{1, true}, {1, true}, {2, true}, {3, false}};
    EXPECT_EQ(groups, want);
}

struct Case {
    bool commits;
    bool answered;
};

class StoreWorkersTest : public testing::TestWithParam<Case> {};

TEST_P(StoreWorkersTest, WaitingRequestsShareOneCommitAndAFailedCommitAcknowledgesNone) {
    ServerConfig config;
    FakeStore* store = nullptr;
    StoreWorkers workers(config);
    std::string error;
    ASSERT_TRUE(workers.Start(
        1,
        [&](std::string&) {
            auto made = std::make_unique<FakeStore>();
            made->commits_ = GetParam().commits;
            store = made.get();
            return std::unique_ptr<GameStore>(std::move(made));
        },
        error));
    workers.Submit(MakeAccountJob(1));
    store->WaitForGroups(1); // the first request is being served; five more wait meanwhile
    for (uint64_t t = 2; t <= 6; ++t) workers.Submit(MakeAccountJob(t));
    store->Release();
    const std::vector<StoreDone> done = WaitDone(workers, 6);
    ASSERT_EQ(done.size(), 6u);
    EXPECT_EQ(store->Groups(), 2);
    for (const StoreDone& d : done) {
        EXPECT_EQ(d.result.served, GetParam().answered) << d.ticket;
        EXPECT_EQ(d.result.reply.empty(), !GetParam().answered) << d.ticket;
    }
    EXPECT_TRUE(workers.DatabaseHealthy());
    workers.Stop();
}

INSTANTIATE_TEST_SUITE_P(Commits, StoreWorkersTest, testing::Values(Case{true, true}, Case{false, false}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return info.param.commits ? std::string("Committed")
                                                       : std::string("CommitFailed");
                         });

} // namespace
