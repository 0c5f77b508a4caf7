/*
 * Checks when objects die and when deferred work runs: autoreleased and adopted references,
 * removed nodes, scheduler functions, notification observers and tasks posted from a thread.
 * Destruction is seen through counters and the journal, and a frame is what drains the pool and
 * the task queue. Several tests change a list from inside a callback that is being called from
 * that list. The last test covers file lookup across the language, resource and writable folders.
 * Notification center and file settings are shared by the process, so the tests undo what they set
 * there.
 */
#include "EngineFixture.h"

#include "engine/core/NotificationCenter.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TaskQueue.h"
#include "engine/io/FileUtils.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace eng;

namespace {

// Counts destructions; optionally autoreleases another object from its destructor.
class Tracked : public Ref {
public:
    // The object spawned on death gets the default false, so it spawns nothing itself and the
    // chain ends after one.
    static Tracked* create(int* destroyed, bool spawnOnDeath = false) {
        return autoreleased(new Tracked(destroyed, spawnOnDeath));
    }
    // Not autoreleased: the caller holds the one reference.
    static Tracked* make(int* destroyed) { return new Tracked(destroyed, false); }
    // The new object enters the pool while the pool is being drained, which is the case the first
    // test is after.
    ~Tracked() override {
        ++*destroyed_;
        if (spawnOnDeath_) create(destroyed_);
    }

private:
    Tracked(int* destroyed, bool spawn) : destroyed_(destroyed), spawnOnDeath_(spawn) {}
    // Belongs to the test and must outlive the object, including one that dies only when the pool
    // drains.
    int* destroyed_;
    bool spawnOnDeath_;
};

} // namespace

using CoreLifetimeTest = EngineTest;

TEST_F(CoreLifetimeTest, PoolDrainsAtFrameEndIncludingObjectsAutoreleasedWhileDraining) {
    int destroyed = 0;
    Tracked::create(&destroyed, true);
    RefPtr<Tracked> kept = Tracked::create(&destroyed);
    EXPECT_EQ(AutoreleasePool::pendingCount(), 2u);
    // One reference is the pool's and one is kept's. The drain gives up the first, which leaves 1.
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    frame();
    EXPECT_EQ(destroyed, 2); // the one spawned during the drain went too
    EXPECT_EQ(AutoreleasePool::pendingCount(), 0u);
    EXPECT_EQ(kept->getReferenceCount(), 1u);

    RefPtr<Tracked> copy = kept;
    // The move hands over copy's reference without adding one, so kept and moved make 2 and copy
    // is empty.
    RefPtr<Tracked> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    kept = moved; // self-equal store keeps the object alive
    moved.reset();
    EXPECT_EQ(destroyed, 2);
    kept = nullptr;
    EXPECT_EQ(destroyed, 3);
}

TEST_F(CoreLifetimeTest, AdoptedObjectBelongsToItsRefPtrAlone) {
    int destroyed = 0;
    // adopt takes over the reference that the object was born with. Storing a raw pointer adds
    // one, as kept shows in the test above, and here that would leave a count of 2 and an object
    // that never dies.
    RefPtr<Tracked> only = adopt(Tracked::make(&destroyed));
    EXPECT_EQ(only->getReferenceCount(), 1u);
    EXPECT_EQ(AutoreleasePool::pendingCount(), 0u);
    frame(); // no pool holds it, so a frame changes nothing
    EXPECT_EQ(destroyed, 0);
    only = nullptr;
    EXPECT_EQ(destroyed, 1);
    // The type is spelled out because it can't be deduced from nullptr.
    EXPECT_FALSE(adopt<Tracked>(nullptr));
}

TEST_F(CoreLifetimeTest, RemovedAndReplacedNodesDieWithTheirLastReference) {
    Director& director = Director::instance();
    Scene* first = JournalScene::create("first", &journal);
    // A scene serves as a plain child here because its journal entries show exit, clean-up and
    // destruction in order.
    Node* child = JournalScene::create("child", &journal);
    first->addChild(child);
    director.runWithScene(first);
    // The drain at the end of this frame leaves first as the only holder of child. Without it the
    // pool would keep child alive past removeChild.
    frame();
    // Neither the action nor the function below may hold a reference to the node, or it would
    // outlive its removal.
    child->runAction(Sequence::create({DelayTime::create(5), CallFunc::create([] {})}));
    child->schedule([](float) {}, "tick");
    first->removeChild(child); // its last reference: gone at once, with its action and function
    EXPECT_EQ(journal, (std::vector<std::string>{"first+", "child+", "child-", "childc", "child~"}));
    frame();
    director.replaceScene(JournalScene::create("second", &journal));
    frame();
    EXPECT_EQ(std::vector<std::string>(journal.end() - 4, journal.end()),
              (std::vector<std::string>{"first-", "firstc", "second+", "first~"}));
}

TEST_F(CoreLifetimeTest, SchedulerAddsAndRemovesSafelyWhileUpdating) {
    // A scheduler of its own, so time passes only through the update calls below and no frame
    // interferes.
    Scheduler scheduler;
    int destroyed = 0;
    RefPtr<Tracked> a = Tracked::create(&destroyed), b = Tracked::create(&destroyed);
    std::vector<std::string> calls;
    scheduler.schedule(a, "one", [&](float) {
        calls.push_back("a1");
        scheduler.unschedule(b, "two");                                         // later this frame: skipped
        scheduler.schedule(a, "late", [&](float) { calls.push_back("late"); }); // from next frame
        scheduler.unschedule(a, "one");                                         // itself, while running
    });
    scheduler.schedule(b, "two", [&](float) { calls.push_back("b2"); });
    scheduler.schedule(b, "three", [&](float) { calls.push_back("b3"); });
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b3"}));
    // The middle update runs "late" alone, as b is paused. Once b is resumed, "three" runs before
    // "late" again because it was added first.
    scheduler.pauseTarget(b);
    scheduler.update(0.1f);
    scheduler.resumeTarget(b);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b3", "late", "b3", "late"}));
    EXPECT_FALSE(scheduler.isScheduled(a, "one"));
    EXPECT_TRUE(scheduler.isScheduled(a, "late"));
}

TEST_F(CoreLifetimeTest, NotificationObserversMayRemoveEachOtherDuringAPost) {
    NotificationCenter& center = NotificationCenter::instance();
    // Only the addresses matter, as keys for the observers. The values are never set or read.
    int owners[2];
    std::vector<int> calls;
    center.addObserver(&owners[0], "ping", [&](Ref*) {
        calls.push_back(0);
        center.removeObservers(&owners[1]);
    });
    center.addObserver(&owners[1], "ping", [&](Ref*) { calls.push_back(1); });
    center.post("ping");
    center.post("other");
    EXPECT_EQ(calls, std::vector<int>{0});
    // The center outlives this test and the callback refers to locals, so the observer has to go
    // before they do. Owner 1 was already removed by the first post.
    center.removeObservers(&owners[0]);
    center.post("ping");
    EXPECT_EQ(calls, std::vector<int>{0});
}

TEST_F(CoreLifetimeTest, TasksFromAWorkerRunInOrderOnTheNextFrame) {
    // Empties the queue first, so that tasks left from earlier can't mix with the ones counted
    // here.
    DrainMainThreadTasks();
    EXPECT_TRUE(IsMainThread());
    std::vector<int> ran;
    // Starts as true, so the check below passes only if the worker really stored its own answer.
    std::atomic<bool> workerSawMain{true};
    std::thread worker([&] {
        workerSawMain = IsMainThread();
        // The index is copied because the loop has moved on by the time the task runs. The vector
        // needs no lock: the worker only posts, and the tasks touch it on the main thread.
        for (int i = 0; i < 100; ++i) PostToMainThread([&ran, i] { ran.push_back(i); });
        PostToMainThread([&ran] {
            PostToMainThread([&ran] { ran.push_back(-1); }); // posted while draining: next frame
        });
    });
    // After the join all 101 tasks are queued, so one frame must run the lot. Still, ran is empty,
    // as posting runs nothing.
    worker.join();
    EXPECT_FALSE(workerSawMain);
    EXPECT_TRUE(ran.empty());
    frame();
    // 100 and not 101: the last task has run, but the one it posted waits for the next frame. The
    // assert also guards the indexing below.
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
    frame();
    EXPECT_EQ(ran.back(), -1);
}

TEST_F(CoreLifetimeTest, FilesResolveInResourcesThenWritableWithASizeCap) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("eng_core_files_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "res");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next lookup.
    auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
    write(root / "res" / "both.txt", "resource");
    write(root / "res" / "big.bin", std::string(100, 'x'));

    FileUtils& files = FileUtils::instance();
    const std::string oldRes = files.getResourceDirectory();
    files.setResourceDirectory((root / "res").string());
    // Neither data nor nested exists yet. Setting the path has to create both, and the path read
    // back ends in a slash so that names can be appended directly.
    files.setWritablePath((root / "data" / "nested").string());
    const std::string writable = files.getWritablePath();
    EXPECT_EQ(writable, (root / "data" / "nested").string() + "/");
    EXPECT_TRUE(fs::is_directory(writable));
    write(fs::path(writable) / "both.txt", "writable");
    write(fs::path(writable) / "saved.txt", "saved");

    EXPECT_EQ(files.fullPathForFilename("both.txt"), (root / "res" / "both.txt").string());
    EXPECT_EQ(files.fullPathForFilename("saved.txt"), writable + "saved.txt");
    // A name found nowhere still gives a path, the one in the resource folder. Callers must ask
    // isFileExist to learn whether there is a file.
    EXPECT_EQ(files.fullPathForFilename("missing.txt"), (root / "res" / "missing.txt").string());
    EXPECT_EQ(files.fullPathForFilename("/abs/x.png"), "/abs/x.png");
    EXPECT_TRUE(files.isFileExist("saved.txt"));
    EXPECT_FALSE(files.isFileExist("missing.txt"));
    EXPECT_FALSE(files.isFileExist(root.string())); // a directory is no file

    std::string data;
    EXPECT_TRUE(files.getFileData("both.txt", data));
    EXPECT_EQ(data, "resource");
    // The cap is inclusive: 100 bytes pass with a cap of 100 and fail with 99. The failed read
    // also empties data, which still held the 100 bytes.
    EXPECT_TRUE(files.getFileData("big.bin", data, 100));
    EXPECT_FALSE(files.getFileData("big.bin", data, 99));
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(files.getFileData("missing.txt", data));

    // A language folder's file stands in for the resource of the same name; others stay as they are.
    fs::create_directories(root / "res" / "ja");
    write(root / "res" / "ja" / "both.txt", "japanese");
    files.setLanguageDirectory("ja");
    EXPECT_EQ(files.fullPathForFilename("both.txt"), (root / "res" / "ja" / "both.txt").string());
    EXPECT_EQ(files.fullPathForFilename("saved.txt"), writable + "saved.txt");
    EXPECT_EQ(files.fullPathForFilename("missing.txt"), (root / "res" / "missing.txt").string());
    files.setLanguageDirectory("");
    // The file in ja is still on disk, so it is the setting alone that decides.
    EXPECT_EQ(files.fullPathForFilename("both.txt"), (root / "res" / "both.txt").string());

    // Puts the shared settings back before the folder they point to is deleted.
    files.setResourceDirectory(oldRes);
    files.setWritablePath("");
    fs::remove_all(root);
}
