#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/ZKLog.h"
#include "tests/support/FileBytes.h"
#include "tests/sync/SyncFixtures.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

std::string serverContents(const InMemoryServer& server) {
    auto tree = server.data ? ZKTreeItemDictionary::itemWithData(*server.data) : nullptr;
    return tree ? contents(*tree) : "<none>";
}

// A record added as the user adds one: the application relays the model's announcement.
void add(Device& device, const std::string& id) {
    auto item = record(id);
    item->setText(id);
    device.delegate.root->addChild(item);
    device.engine->itemDidChange();
}

// A device logged in after its first sync, whose tree and the server hold "a".
struct SyncedSetup {
    SyncedSetup() {
        device.serverSide->setLoggedIn("a@b.cd");
        device.serverSide->resetSyncInfo();
        device.engine->syncDataCache().setSandboxItem(syncRoot({"a"}));
        device.engine->setDidSyncAfterLastLogin(false);
        device.start();
        world.scheduler.advance(1);
        EXPECT_EQ(serverContents(world.server), "a");
        device.delegate.heard.clear();
    }
    // A second device logs in and takes the server's tree.
    // Signed in to the account, before its first sync.
    static void signIn(Device& other) {
        other.serverSide->setLoggedIn("a@b.cd");
        other.engine->setDidSyncAfterLastLogin(false);
        other.start();
    }
    void join(Device& other) {
        signIn(other);
        world.scheduler.advance(1);
    }
    // Joins, adds a record `id` and sends it up.
    void joinAndSendUp(Device& other, const std::string& id) {
        join(other);
        add(other, id);
        sync(other);
    }
    void sync() { sync(device); }
    void sync(Device& which) {
        which.engine->synchronizeNow();
        world.scheduler.advance(1);
    }

    SyncWorld world;
    Device device{world.server};
};

struct SyncedDevice : testing::Test, SyncedSetup {};

TEST_F(SyncedDevice, AFailedUploadIsRetriedByTheNextSync) {
    add(device, "b");
    world.server.failUploads = 1;
    sync();
    EXPECT_EQ(device.delegate.take(), "start,fail");
    EXPECT_EQ(serverContents(world.server), "a");
    sync();
    EXPECT_EQ(device.delegate.take(), "start,finish");
    EXPECT_EQ(serverContents(world.server), "a,b");
}

TEST_F(SyncedDevice, AFailedUploadAfterAMergeIsRetriedByTheNextSync) {
    Device other(world.server);
    join(other);
    add(other, "o");
    other.engine->synchronizeNow();
    world.scheduler.advance(1);
    ASSERT_EQ(serverContents(world.server), "a,o");

    add(device, "b");
    world.server.failUploads = 1;
    sync();
    EXPECT_EQ(device.delegate.take(), "start,update,fail");
    EXPECT_EQ(contents(*device.delegate.root), "a,b,o");
    EXPECT_EQ(serverContents(world.server), "a,o");
    sync();
    EXPECT_EQ(serverContents(world.server), "a,b,o");
    other.engine->synchronizeNow();
    world.scheduler.advance(1);
    EXPECT_EQ(contents(*other.delegate.root), "a,b,o");
}

TEST_F(SyncedDevice, AfterAFailedMergeUploadNewerServerValuesOfMergedKeysWin) {
    Device other(world.server);
    join(other);
    auto retitle = [&](const std::string& text) {
        static_cast<RecordItem&>(*other.delegate.root->childWithId("a")).setText(text);
        other.engine->itemDidChange(); // as the application announces every edit
        other.engine->synchronizeNow();
        world.scheduler.advance(1);
    };
    retitle("b1");
    const std::uint64_t version = world.server.version;
    add(device, "x");
    world.server.failUploads = 1;
    sync(); // merges "a=b1", the upload fails
    retitle("b2");
    EXPECT_EQ(world.server.version, version + 1);
    sync();
    EXPECT_EQ(contents(*device.delegate.root), "a=b2,x");
    EXPECT_EQ(serverContents(world.server), "a=b2,x");
    EXPECT_EQ(world.server.version, version + 2); // each upload: the loaded version + 1
}

TEST_F(SyncedDevice, AnEditDuringTheUploadReachesTheServerNextTime) {
    add(device, "b");
    device.engine->synchronizeNow();
    world.scheduler.advance(world.server.answerDelay); // loaded; the upload is on its way
    ASSERT_EQ(world.server.uploadCount, 1);
    add(device, "c");
    world.scheduler.advance(1);
    EXPECT_EQ(serverContents(world.server), "a,b");
    sync();
    EXPECT_EQ(serverContents(world.server), "a,b,c");
    EXPECT_EQ(
        ZKTreeItemPlistFile::itemWithFileName("SANDBOX_ITEM_v_6", device.folder.path())->childItems().size(),
        3u);
}

// The load's answer hands work to the cache's queue: the server copy's read, or the upload's encode
// from a snapshot taken when the sync decided; `act` runs once that work is done and before its
// answer is read.
void duringTheLoadsQueuedWork(SyncWorld& world, Device& device, const std::function<void()>& act) {
    const int loads = world.server.loadCount;
    bool acted = false;
    // Runs after every main-thread task, once the device's queue is idle: the load's answer is
    // the task that decides and hands the snapshot over.
    auto step = world.scheduler.waitForBackground([&] {
        device.engine->waitForWrites();
        if (acted || world.server.loadCount == loads) return;
        acted = true;
        act();
    });
    device.engine->synchronizeNow();
    world.scheduler.advance(1);
    EXPECT_TRUE(acted);
}

TEST_F(SyncedDevice, AnEditWhileTheUploadIsEncodedStaysALocalChange) {
    add(device, "b");
    duringTheLoadsQueuedWork(world, device, [&] { add(device, "c"); });
    EXPECT_EQ(device.delegate.take(), "start,finish");
    EXPECT_EQ(serverContents(world.server), "a,b");
    // The merge base holds exactly the tree that went up.
    ASSERT_TRUE(world.server.data);
    EXPECT_EQ(readBytes(device.path("LAST_LOADED_ITEM_v_6.aws.plist")),
              std::string(world.server.data->begin(), world.server.data->end()));
    sync();
    EXPECT_EQ(serverContents(world.server), "a,b,c");
    // Then nothing is left to upload, and no tree is compared to know it.
    const int uploads = world.server.uploadCount, comparisons = SyncRoot::comparisons;
    sync();
    EXPECT_EQ(world.server.uploadCount, uploads);
    EXPECT_EQ(SyncRoot::comparisons, comparisons);
    EXPECT_EQ(device.delegate.take(), "start,finish,start,finish");
}

// Every tree a sync writes is encoded once for all the places that take it, and each place holds
// the bytes of the tree it took.
TEST_F(SyncedDevice, EachTreeASyncWritesIsEncodedOnce) {
    const auto encodings = [&](const std::function<void()>& act) {
        const std::size_t before = ZKTreeItemDictionary::snapshotsEncoded();
        act();
        device.engine->waitForWrites();
        return ZKTreeItemDictionary::snapshotsEncoded() - before;
    };
    const auto bytes = [&](const char* file) { return readBytes(device.path(file)); };
    const auto expectEveryPlaceHoldsTheLiveTree = [&] {
        ASSERT_TRUE(world.server.data);
        const std::string live = ZKTreeItemDictionary::toBinaryPropertyList(*device.delegate.root).bytes;
        EXPECT_EQ(std::string(world.server.data->begin(), world.server.data->end()), live);
        EXPECT_EQ(bytes("SANDBOX_ITEM_v_6.plist"), live);
        EXPECT_EQ(bytes("LAST_LOADED_ITEM_v_6.aws.plist"), live);
    };
    // After an edit: the upload, then both copies.
    add(device, "b");
    EXPECT_EQ(encodings([&] { sync(); }), 1u);
    expectEveryPlaceHoldsTheLiveTree();
    // A take: both copies.
    Device other(world.server);
    joinAndSendUp(other, "o");
    EXPECT_EQ(encodings([&] { sync(); }), 1u);
    expectEveryPlaceHoldsTheLiveTree();
    // A merge: the merged tree in the working copy, then up and in both copies; the server's tree
    // as the merge base until the upload lands.
    add(other, "p");
    sync(other);
    add(device, "c");
    EXPECT_EQ(encodings([&] { sync(); }), 2u);
    EXPECT_EQ(contents(*device.delegate.root), "a,b,o,p,c");
    expectEveryPlaceHoldsTheLiveTree();
    // An edit while the upload is encoded is the working copy's alone.
    add(device, "d");
    EXPECT_EQ(encodings([&] { duringTheLoadsQueuedWork(world, device, [&] { add(device, "e"); }); }), 2u);
    EXPECT_EQ(bytes("SANDBOX_ITEM_v_6.plist"),
              ZKTreeItemDictionary::toBinaryPropertyList(*device.delegate.root).bytes);
    EXPECT_EQ(bytes("LAST_LOADED_ITEM_v_6.aws.plist"),
              std::string(world.server.data->begin(), world.server.data->end()));
    EXPECT_EQ(serverContents(world.server), "a,b,o,p,c,d");
}

TEST_F(SyncedDevice, ASignOutWhileTheUploadIsEncodedUploadsAndStoresNothing) {
    add(device, "b");
    duringTheLoadsQueuedWork(world, device, [&] { device.engine->logOut(); });
    EXPECT_EQ(device.delegate.take(), "start,signout,fail");
    EXPECT_EQ(serverContents(world.server), "a");
    EXPECT_FALSE(device.has("LAST_LOADED_ITEM_v_6.aws.plist"));
}

// A tree the archive could not hold went up as empty data, replacing the account's copy.
TEST_F(SyncedDevice, ATreeThatCannotBeArchivedFailsTheSyncAndLeavesTheServerCopy) {
    auto item = record("b");
    item->setText("\xff"); // not UTF-8, which a property list cannot hold
    device.delegate.root->addChild(item);
    device.engine->itemDidChange();
    sync();
    EXPECT_EQ(device.delegate.take(), "start,fail");
    EXPECT_EQ(serverContents(world.server), "a");
    EXPECT_EQ(world.server.uploadCount, 1); // the first sync's
}

// The same in a merge: the merge may reach the live tree, but nothing is stored or goes up, and
// once the text is mended the next sync sends both sides' edits.
TEST_F(SyncedDevice, ATreeThatCannotBeArchivedFailsAMergeAndTheMendedTreeSendsBothSides) {
    Device other(world.server);
    joinAndSendUp(other, "o");
    const std::string mergeBase = readBytes(device.path("LAST_LOADED_ITEM_v_6.aws.plist"));
    const int uploads = world.server.uploadCount;
    auto item = record("b");
    item->setText("\xff");
    device.delegate.root->addChild(item);
    device.engine->itemDidChange();
    sync();
    const std::string heard = device.delegate.take();
    EXPECT_NE(heard.find("fail"), std::string::npos) << heard;
    EXPECT_EQ(heard.find("finish"), std::string::npos) << heard;
    EXPECT_EQ(serverContents(world.server), "a,o");
    EXPECT_EQ(world.server.uploadCount, uploads);
    EXPECT_EQ(readBytes(device.path("LAST_LOADED_ITEM_v_6.aws.plist")), mergeBase);

    item->setText("b");
    device.engine->itemDidChange();
    sync();
    EXPECT_EQ(serverContents(world.server), "a,b,o");
    sync(other);
    EXPECT_EQ(contents(*other.delegate.root), "a,b,o");
    EXPECT_EQ(contents(*device.delegate.root), "a,b,o");
}

TEST_F(SyncedDevice, ASignOutWhileASyncWaitsStoresNothing) {
    add(device, "b");
    device.engine->saveNow();
    device.engine->synchronizeNow();
    device.engine->waitForWrites();
    const std::string workingCopy = readBytes(device.path("SANDBOX_ITEM_v_6.plist"));
    device.engine->logOut();
    world.scheduler.advance(1);
    EXPECT_EQ(device.delegate.take(), "start,signout,fail");
    EXPECT_FALSE(device.has("LAST_LOADED_ITEM_v_6.aws.plist"));
    EXPECT_EQ(readBytes(device.path("SANDBOX_ITEM_v_6.plist")), workingCopy);
    EXPECT_EQ(device.serverSide->lastLoadedVersion(), ZKAbstractServerSide::kNone);
    EXPECT_EQ(device.engine->state(), 0);
}

TEST_F(SyncedDevice, ASignOutDuringTheUploadStoresNoMergeBase) {
    add(device, "b");
    device.engine->synchronizeNow();
    world.scheduler.advance(world.server.answerDelay);
    ASSERT_EQ(world.server.uploadCount, 1);
    device.engine->logOut();
    world.scheduler.advance(1);
    EXPECT_FALSE(device.has("LAST_LOADED_ITEM_v_6.aws.plist"));
    EXPECT_EQ(device.serverSide->lastLoadedVersion(), ZKAbstractServerSide::kNone);
}

TEST_F(SyncedDevice, ALoadAnsweredAfterASignOutAndSignInDoesNotHideTheServerCopy) {
    // The stale load's answer moved the conditional-download marker of the new session, so its
    // first sync found "nothing to load" and uploaded the local tree over another device's edit.
    world.server.accounts["a@b.cd"] = "secret";
    world.server.data = archive(*syncRoot({"a", "o"}));
    world.server.version = 9;
    ++world.server.changeMarker;
    add(device, "b");
    device.engine->synchronizeNow(); // its load is on the way
    device.engine->logOut();
    device.engine->loginWithEmail("a@b.cd", "secret", [](bool, const std::optional<ZKError>&) {});
    world.scheduler.advance(5);
    EXPECT_EQ(serverContents(world.server), "a,o");
    EXPECT_EQ(world.alerts.pendingCount(), 1u); // the merge question, as after any login
}

// A record that throws where another device's copy may make code throw that nothing foresaw: its
// merge, on the other side's text "boom"; its read, on the text "unreadable".
class ThrowsOnMerge : public RecordItem {
  public:
    explicit ThrowsOnMerge(Creation c) : RecordItem(c) { setNeedsReloading(false); }
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<ThrowsOnMerge>("ThrowsOnMerge", RecordItem::treeItemClass()).define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    bool mergeWithTo(ZKTreeItem* version, ZKTreeItem* local, ZKTreeItemMergeOption option) override {
        if (auto* theirs = dynamic_cast<RecordItem*>(version); theirs && theirs->text() == "boom")
            throw std::out_of_range("a list of the other side's copy");
        return RecordItem::mergeWithTo(version, local, option);
    }
    void endLoading() override {
        RecordItem::endLoading();
        if (text() == "unreadable") throw std::length_error("a list of the other side's copy");
    }
};

// What the merge, or the read, of another device's copy threw was thrown again on the main thread,
// out of the loop's task: the application ended at every sync while that copy stayed. The sync
// fails, the device keeps its tree, and the server keeps its copy.
TEST_F(SyncedDevice, ACopyWhoseMergeThrowsFailsTheSyncAndKeepsTheLocalTree) {
    auto mine = ZKTreeItem::create<ThrowsOnMerge>();
    mine->setID("t");
    mine->setText("x");
    device.delegate.root->addChild(mine);
    device.engine->itemDidChange();
    sync();
    ASSERT_EQ(serverContents(world.server), "a,t=x");
    for (const char* text : {"boom", "unreadable"}) {
        SCOPED_TRACE(text);
        ZKTreeItemPtr theirs = ZKTreeItemDictionary::itemWithData(*world.server.data);
        std::static_pointer_cast<RecordItem>(theirs->childWithId("t"))->setText(text);
        world.server.data = archive(*theirs);
        const Value::Data copy = *world.server.data;
        ++world.server.version;
        ++world.server.changeMarker;
        add(device, std::string("b") + text);
        const std::string kept = contents(*device.delegate.root);
        device.delegate.heard.clear();
        sync();
        EXPECT_EQ(device.delegate.take(), "start,fail");
        EXPECT_EQ(contents(*device.delegate.root), kept);
        EXPECT_TRUE(world.server.data && *world.server.data == copy);
    }
}

TEST_F(SyncedDevice, AFailedDecodeFailsTheSyncAndNeverUploadsOverTheCopy) {
    world.server.data = archive(*syncRoot({"a", "o"}));
    world.server.version = 9;
    ++world.server.changeMarker;
    add(device, "b");
    world.server.failDecodes = 1;
    sync();
    EXPECT_EQ(device.delegate.take(), "start,fail");
    EXPECT_EQ(serverContents(world.server), "a,o");
    sync(); // fetched again, merged
    EXPECT_EQ(serverContents(world.server), "a,b,o");
}

// A working copy that could not be written after an upload or a merge went unnoticed: the sync
// finished and the numbers named the server's copy while the files held an older tree.
TEST_F(SyncedDevice, CopiesThatCannotBeWrittenFailTheSyncAndStoreNoNumbers) {
    Device other(world.server);
    join(other);
    const std::string workingCopy = device.path("SANDBOX_ITEM_v_6.plist");
    const struct {
        const char* name;
        const char* otherAdds; // before this device's sync, so that it merges
        const char* adds;
        const char* heard;
        const char* serverAfterFailure; // the upload landed, or none was made
        const char* serverAtEnd;
    } cases[] = {
        {"after the upload", nullptr, "b", "start,fail", "a,b", "a,b"},
        {"after the merge", "o", "c", "start,fail,update", "a,o,b", "a,o,b,c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherAdds) {
            add(other, c.otherAdds);
            other.engine->synchronizeNow();
            world.scheduler.advance(1);
        }
        add(device, c.adds);
        const std::uint64_t version = device.serverSide->lastLoadedVersion();
        std::filesystem::remove(workingCopy);
        std::filesystem::create_directory(workingCopy); // no file can be written there
        sync();
        EXPECT_EQ(device.delegate.take(), c.heard);
        EXPECT_EQ(device.serverSide->lastLoadedVersion(), version);
        EXPECT_EQ(serverContents(world.server), c.serverAfterFailure);

        std::filesystem::remove(workingCopy);
        sync();
        EXPECT_EQ(device.delegate.take(), "start,finish");
        EXPECT_EQ(serverContents(world.server), c.serverAtEnd);
        EXPECT_EQ(contents(*ZKTreeItemPlistFile::itemWithFileName("SANDBOX_ITEM_v_6", device.folder.path())),
                  serverContents(world.server));
    }
}

// The sync's writes run on the cache's queue and the sync goes on from their answers on the main
// thread; the numbers that name the server's copy are stored only once both copies hold it.
TEST_F(SyncedDevice, TheNumbersAreStoredOnlyOnceBothCopiesAreOnDisk) {
    Device other(world.server);
    join(other);
    std::vector<std::string> atNumbers;
    device.serverSide->numbersStored = [&] {
        for (const char* name : {"SANDBOX_ITEM_v_6", "LAST_LOADED_ITEM_v_6.aws"})
            atNumbers.push_back(contents(*ZKTreeItemPlistFile::itemWithFileName(name, device.folder.path())));
    };
    add(other, "o");
    other.engine->synchronizeNow();
    world.scheduler.advance(1);
    sync(); // takes the server's copy
    EXPECT_EQ(atNumbers, (std::vector<std::string>{"a,o", "a,o"}));
    atNumbers.clear();
    add(device, "b");
    sync(); // uploads
    EXPECT_EQ(serverContents(world.server), "a,o,b");
    EXPECT_EQ(atNumbers, (std::vector<std::string>{"a,o,b", "a,o,b"}));
}

TEST_F(SyncedDevice, ASyncWithNothingChangedComparesNoTrees) {
    sync();
    const int comparisons = SyncRoot::comparisons;
    sync();
    EXPECT_EQ(SyncRoot::comparisons, comparisons);
    EXPECT_EQ(device.delegate.take(), "start,finish,start,finish");
    // Nor does a change: the merge base every upload stores is the live tree's copy, and the
    // change count alone tells whether the tree moved on from it.
    add(device, "b");
    sync();
    EXPECT_EQ(serverContents(world.server), "a,b");
    sync();
    EXPECT_EQ(SyncRoot::comparisons, comparisons);
    // So does a device that took the server's tree, and its next change is seen.
    Device other(world.server);
    join(other);
    const int joined = SyncRoot::comparisons;
    sync(other);
    EXPECT_EQ(SyncRoot::comparisons, joined);
    add(other, "o");
    sync(other);
    EXPECT_EQ(serverContents(world.server), "a,b,o");
}

// ---- Requests and timers --------------------------------------------------------------------------

TEST_F(SyncedDevice, RequestsAreDebouncedAndIgnoredDuringASync) {
    const int loads = world.server.loadCount;
    device.engine->synchronize();
    world.scheduler.advance(0.05);
    device.engine->synchronize();
    world.scheduler.advance(0.12); // one sync started, its load on the way
    EXPECT_EQ(device.delegate.take(), "start");
    device.engine->synchronizeNow(); // during the sync: nothing, and nothing queued
    world.scheduler.advance(1);
    EXPECT_EQ(device.delegate.take(), "finish");
    EXPECT_EQ(world.server.loadCount, loads + 1);
}

TEST_F(SyncedDevice, TheTimerSyncsEveryMinuteUntilStopped) {
    const int loads = world.server.loadCount;
    world.scheduler.advance(60);
    EXPECT_EQ(world.server.loadCount, loads + 1);
    device.engine->setAutoSynchronizationDelay(60); // its own value: the timer goes on
    world.scheduler.advance(60);
    EXPECT_EQ(world.server.loadCount, loads + 2);
    device.engine->setAutoSynchronizationDelay(0);
    world.scheduler.advance(600);
    EXPECT_EQ(world.server.loadCount, loads + 2);
}

// A started device without an account, after its first (failed) sync request.
struct LoggedOutDevice : testing::Test {
    LoggedOutDevice() {
        device.start();
        world.scheduler.advance(1);
        device.delegate.heard.clear();
    }
    // A save (or a sync) written, and its answer read.
    void saveAndWait(bool bySync = false) {
        bySync ? device.engine->synchronizeNow() : device.engine->saveNow();
        device.engine->waitForWrites();
        world.scheduler.runPending();
    }
    std::string stored() const {
        auto tree = ZKTreeItemPlistFile::itemWithFileName("SANDBOX_ITEM_v_6", device.folder.path());
        return tree ? contents(*tree) : "<none>";
    }
    // The informative texts of the save-failure alerts shown.
    std::vector<std::string> warnings() const {
        std::vector<std::string> texts;
        for (const auto& alert : world.alerts.shown())
            if (alert.message == "Your changes could not be saved") texts.push_back(alert.informativeText);
        return texts;
    }
    SyncWorld world;
    Device device{world.server};
};

TEST_F(LoggedOutDevice, AChangedTreeIsSavedAndTheSyncFails) {
    add(device, "b");
    device.engine->synchronize();
    world.scheduler.advance(0.1);
    EXPECT_EQ(device.delegate.take(), "fail");
    device.engine->waitForWrites();
    auto saved = ZKTreeItemPlistFile::itemWithFileName("SANDBOX_ITEM_v_6", device.folder.path());
    EXPECT_EQ(contents(*saved), "b");
    EXPECT_EQ(world.server.loadCount, 0);
}

TEST(SyncRequests, OfflineTheSyncFailsBeforeStarting) {
    SyncWorld world;
    Device device(world.server);
    device.serverSide->setLoggedIn("a@b.cd");
    SwitchableReachability::reachable = false;
    device.start();
    world.scheduler.advance(1);
    EXPECT_EQ(device.delegate.take(), "update,fail");
    EXPECT_EQ(world.server.loadCount, 0);
}

TEST_F(LoggedOutDevice, TheDisplayNotificationRequestsASyncAndTheFilesNotificationReloads) {
    NotificationCenter::defaultCenter().post(ZKTreeItemNetworkStorage::kDisplayingStateDidChangeNotification);
    world.scheduler.advance(0.1);
    EXPECT_EQ(device.delegate.take(), "fail");

    ZKTreeItemPlistFile::saveToFile(*syncRoot({"x"}), "SANDBOX_ITEM_v_6", device.folder.path());
    NotificationCenter::defaultCenter().post(ZKTreeItemNetworkStorage::kFilesDidUpdateNotification);
    world.scheduler.advance(0); // the read's answer
    EXPECT_EQ(contents(*device.delegate.root), "x");
    EXPECT_EQ(device.delegate.take(), "update,update");
}

// ---- Loading at start -----------------------------------------------------------------------------

TEST(LoadFromSandbox, FirstStartAfterTheVersionChangeTakesTheServerCopy) {
    SyncWorld world;
    world.server.data = archive(*syncRoot({"s"}));
    world.server.version = 4;
    world.server.answerDelay = 0.5;
    Device device(world.server);
    device.serverSide->setLoggedIn("a@b.cd");
    ZKTreeItemPlistFile::saveToFile(*syncRoot({"old"}, 5), "SANDBOX_ITEM_v_5", device.folder.path());
    device.engine->setDataSource(&device.delegate);
    device.engine->loadFromSandbox();
    world.scheduler.advance(0.1); // the sync request waits while the copy loads
    EXPECT_TRUE(device.delegate.heard.empty());
    world.scheduler.advance(0.4);
    EXPECT_EQ(world.server.loadCount, 1);
    EXPECT_EQ(device.delegate.take(), "update");
    EXPECT_EQ(contents(*device.delegate.root), "s");
    EXPECT_TRUE(device.engine->didLoadFromLocalStorage());
    EXPECT_EQ(
        contents(*ZKTreeItemPlistFile::itemWithFileName("LAST_LOADED_ITEM_v_6.aws", device.folder.path())),
        "s");
}

// The start's read runs on the cache's queue. Before its tree arrived, a save would have written
// the empty live tree over the file, and a sync would have sent it up as this device's data.
TEST(LoadFromSandbox, UntilTheWorkingCopyArrivesNothingIsStoredAndASyncWaits) {
    SyncWorld world;
    Device device(world.server);
    ZKTreeItemPlistFile::saveToFile(*syncRoot({"a"}), "SANDBOX_ITEM_v_6", device.folder.path());
    const std::string bytes = readBytes(device.path("SANDBOX_ITEM_v_6.plist"));
    device.engine->setDataSource(&device.delegate);
    device.engine->loadFromSandbox();
    device.engine->saveNow();
    device.engine->saveAndWait();
    device.engine->synchronizeNow();
    device.engine->waitForWrites();
    EXPECT_EQ(readBytes(device.path("SANDBOX_ITEM_v_6.plist")), bytes);
    EXPECT_FALSE(device.engine->didLoadFromLocalStorage());
    EXPECT_EQ(contents(*device.delegate.root), "");

    world.scheduler.advance(0); // the read's answer
    EXPECT_TRUE(device.engine->didLoadFromLocalStorage());
    EXPECT_EQ(contents(*device.delegate.root), "a");
    EXPECT_EQ(device.delegate.take(), "update");
    world.scheduler.advance(0.1); // then the sync asked for meanwhile, which fails logged out
    EXPECT_EQ(device.delegate.take(), "fail");
    EXPECT_EQ(readBytes(device.path("SANDBOX_ITEM_v_6.plist")), bytes);
}

// The first add after a load built the tree's id index on the main thread (a fraction of a second
// at design scale): the load builds it on the cache's queue and the live tree keeps it.
TEST(LoadFromSandbox, TheLiveTreeArrivesWithItsIdIndex) {
    SyncWorld world;
    Device device(world.server);
    ZKTreeItemPlistFile::saveToFile(*syncRoot({"a", "b"}), "SANDBOX_ITEM_v_6", device.folder.path());
    device.engine->setDataSource(&device.delegate);
    device.engine->loadFromSandbox();
    world.scheduler.advance(0); // the read's answer
    ASSERT_EQ(contents(*device.delegate.root), "a,b");
    EXPECT_TRUE(device.delegate.root->isTreeIndexed());
}

TEST(LoadFromSandbox, ACopyOfAnotherVersionFallsBackToTheLocalCopy) {
    SyncWorld world;
    world.server.data = archive(*syncRoot({"s"}, 5));
    world.server.version = 4;
    Device device(world.server);
    device.serverSide->setLoggedIn("a@b.cd");
    ZKTreeItemPlistFile::saveToFile(*syncRoot({"old"}, 5), "SANDBOX_ITEM_v_5", device.folder.path());
    device.engine->setDataSource(&device.delegate);
    device.engine->loadFromSandbox();
    world.scheduler.advance(world.server.answerDelay);
    EXPECT_EQ(contents(*device.delegate.root), "old");
    EXPECT_TRUE(device.has("SANDBOX_ITEM_v_6.plist"));
    EXPECT_EQ(world.alerts.shown().size(), 1u); // the older-version notice, once
}

// The sync every minute compared the whole live tree with the working copy, changed or not.
TEST_F(LoggedOutDevice, ASyncWritesOnlyChangesAndRetriesAFailedWrite) {
    const std::string file = device.path("SANDBOX_ITEM_v_6.plist");
    auto syncAndWait = [&] { saveAndWait(true); };

    add(device, "a");
    syncAndWait();
    EXPECT_EQ(stored(), "a");

    std::filesystem::remove(file);
    syncAndWait();
    EXPECT_EQ(stored(), "<none>"); // nothing changed, nothing written

    add(device, "b");
    AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
    syncAndWait();
    AtomicFile::failStepForTesting(std::nullopt);
    EXPECT_EQ(stored(), "<none>");
    syncAndWait();
    EXPECT_EQ(stored(), "a,b");
}

// Logged out, the minute's sync only asks whether anything changed since the last store: however
// many minutes pass idle, no tree is compared and nothing is written.
TEST_F(LoggedOutDevice, IdleMinutesCompareNoTrees) {
    add(device, "a");
    saveAndWait(true);
    device.delegate.heard.clear();
    std::filesystem::remove(device.path("SANDBOX_ITEM_v_6.plist"));
    const int comparisons = SyncRoot::comparisons;
    world.scheduler.advance(3 * ZKTreeItemNetworkStorage::kSynchronizationTimeInterval + 1);
    device.engine->waitForWrites();
    EXPECT_EQ(device.delegate.take(), "fail,fail,fail");
    EXPECT_EQ(SyncRoot::comparisons, comparisons);
    EXPECT_EQ(stored(), "<none>");
}

// Regression: on a full disk every save failed with nothing but a log line, and the user's changes
// were lost at quit without a word.
TEST_F(LoggedOutDevice, AFailingSaveIsShownOnceUntilASaveSucceeds) {
    add(device, "a");
    saveAndWait(false); // the first save after a load, which also keeps the file as read

    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    for (const bool bySync : {true, false, true}) {
        add(device, "x");
        saveAndWait(bySync);
    }
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0].rfind(device.folder.path() + ": ", 0), 0u) << warnings()[0];

    AtomicFile::failStepForTesting(std::nullopt);
    add(device, "b");
    saveAndWait(false);
    EXPECT_EQ(warnings().size(), 1u);
    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    add(device, "c");
    saveAndWait(false);
    AtomicFile::failStepForTesting(std::nullopt);
    EXPECT_EQ(warnings().size(), 2u);
}

// Regression: the quit's last write ran after the loop had ended, so a failure of the writer's last
// write, whose answer was posted to that loop, was never retried nor told.
TEST_F(LoggedOutDevice, TheQuitsLastWriteRetriesAndJudgesWithoutTheLoop) {
    add(device, "a");
    saveAndWait();

    add(device, "b");
    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    device.engine->saveNow();
    device.engine->waitForWrites(); // its answer waits for a loop that no longer runs
    AtomicFile::failStepForTesting(std::nullopt);
    device.engine->saveAndWait();
    EXPECT_EQ(stored(), "a,b");

    add(device, "c");
    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    device.engine->saveAndWait();
    AtomicFile::failStepForTesting(std::nullopt);
    EXPECT_EQ(warnings().size(), 1u);
    EXPECT_EQ(stored(), "a,b");
}

// The first save after the start keeps the file as read beside it. When that copy could not be
// made and the save's answer never came (the loop had ended), the quit took the edit for stored.
TEST(LoadFromSandbox, AFirstSaveThatCouldNotKeepTheFileAsReadIsRetriedAtQuit) {
    SyncWorld world;
    Device device(world.server);
    const std::string file = device.path("SANDBOX_ITEM_v_6.plist");
    ZKTreeItemPlistFile::saveToFile(*syncRoot({"a"}), "SANDBOX_ITEM_v_6", device.folder.path());
    const std::string read = readBytes(file);
    device.start();
    add(device, "b");
    // A folder in the kept copy's place: the copy fails, while the write itself would not.
    std::filesystem::create_directory(file + ".previous");
    device.engine->saveNow();
    device.engine->waitForWrites(); // its answer waits for a loop that no longer runs
    device.engine->saveAndWait();
    EXPECT_EQ(readBytes(file), read);
    EXPECT_EQ(world.alerts.shown().size(), 1u);

    std::filesystem::remove(file + ".previous");
    device.engine->saveAndWait();
    EXPECT_EQ(readBytes(file + ".previous"), read);
    EXPECT_EQ(contents(*ZKTreeItemPlistFile::itemWithFileName("SANDBOX_ITEM_v_6", device.folder.path())), "a,b");
}

// A failed background write answered after a later store had written everything must not show
// "could not be saved" over changes that are on disk.
TEST_F(LoggedOutDevice, AFailureOvertakenByALaterStoreIsNotShown) {
    add(device, "a");
    saveAndWait();
    add(device, "b");
    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    device.engine->saveNow();
    device.engine->waitForWrites();
    AtomicFile::failStepForTesting(std::nullopt);
    add(device, "c");
    saveAndWait(); // stored before the failure's answer is read
    EXPECT_TRUE(warnings().empty());
    EXPECT_FALSE(device.engine->hasUserActionsAfterSandBoxItem());
    EXPECT_EQ(stored(), "a,b,c");
}

// A merge base that could not be written after the upload landed: the sync fails, the numbers and
// the merge base on disk stay as they were, and the next sync still sends every edit since.
TEST_F(SyncedDevice, AMergeBaseThatCannotBeWrittenKeepsTheOldOneAndTheNextSyncSendsTheEdits) {
    const std::string base = device.path("LAST_LOADED_ITEM_v_6.aws.plist");
    const std::string before = readBytes(base);
    const std::uint64_t version = device.serverSide->lastLoadedVersion();
    // The working copy is written first; every write after it fails.
    ZKLog::setSink([](const std::string& message) {
        if (message.starts_with("SAVE::Saved to sandbox")) AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
    });
    add(device, "b");
    sync();
    ZKLog::setSink(nullptr);
    AtomicFile::failStepForTesting(std::nullopt);
    EXPECT_EQ(device.delegate.take(), "start,fail");
    EXPECT_EQ(serverContents(world.server), "a,b");
    EXPECT_EQ(device.serverSide->lastLoadedVersion(), version);
    EXPECT_EQ(readBytes(base), before);

    add(device, "c");
    sync();
    EXPECT_EQ(device.delegate.take(), "start,finish");
    EXPECT_EQ(serverContents(world.server), "a,b,c");
    EXPECT_EQ(readBytes(base), std::string(world.server.data->begin(), world.server.data->end()));
    Device other(world.server);
    join(other);
    EXPECT_EQ(contents(*other.delegate.root), "a,b,c");
}

// Virtual time waits for the device's writes after every task.
void keepWritesInVirtualTime(SyncWorld& world, Device& device) {
    device.writer = world.scheduler.waitForBackground([&device] {
        if (device.engine) device.engine->waitForWrites();
    });
}

// The application quits: its last write, and the engine no longer hears the tree.
void quit(Device& device) {
    device.engine->saveAndWait();
    device.engine->setDelegate(nullptr);
    device.engine->setDataSource(nullptr);
    device.writer.reset();
}

// A new run of the application on the device's folder and defaults, its engine gone: a new engine
// loads the working copy, signed in; its first sync is asked for, not yet begun.
void startAgainBeforeTheFirstSync(SyncWorld& world, Device& device) {
    auto side = std::make_unique<InMemoryServerSide>(world.server, device.defaults);
    side->setLoggedIn("a@b.cd");
    device.serverSide = side.get();
    device.engine = std::make_unique<ZKTreeItemNetworkStorage>(device.folder.path(), device.defaults,
                                                               std::move(side), SyncRoot::treeItemClass());
    device.engine->setDelegate(&device.delegate);
    keepWritesInVirtualTime(world, device);
    device.delegate.root = SyncRoot::treeItemClass().create();
    device.start();
}

void startAgain(SyncWorld& world, Device& device) {
    startAgainBeforeTheFirstSync(world, device);
    world.scheduler.advance(1);
}

// A new run knows nothing of how its merge base relates to the tree: its first sync compares them,
// so an edit made while the last run's upload was encoded still goes up.
TEST_F(SyncedDevice, TheFirstSyncOfANewRunSendsAnEditMadeWhileTheLastUploadWasEncoded) {
    add(device, "b");
    duringTheLoadsQueuedWork(world, device, [&] { add(device, "c"); });
    ASSERT_EQ(serverContents(world.server), "a,b");
    // The quit's last write, then the same folder and defaults in a new engine.
    quit(device);
    startAgain(world, device);
    EXPECT_EQ(contents(*device.delegate.root), "a,b,c");
    EXPECT_EQ(serverContents(world.server), "a,b,c");
}

// A sync with the cache's queue held while the main thread decides: a decision that waited for the
// merge base's read would wait until the hold gave up, and false is returned. The hold begins
// before the request (`fromTheRequest`) and ends once the server's answer was handled, when `edit`
// is made; or it begins once the server copy is read and `edit` made, and ends once the next task
// returned.
bool syncWhileTheQueueIsHeld(SyncWorld& world, Device& device, bool fromTheRequest,
                             const std::function<void()>& edit) {
    const int loads = world.server.loadCount;
    std::promise<void> decided;
    bool holding = false, released = false, heldToTheEnd = false;
    const auto hold = [&] {
        holding = true;
        device.engine->syncDataCache().prepare(
            [&, done = decided.get_future().share()]() -> std::function<void()> {
                heldToTheEnd = done.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
                return nullptr;
            });
    };
    // In place of the device's own wait for its writes, which would wait for the hold.
    device.writer.reset();
    auto step = world.scheduler.waitForBackground([&] {
        if (holding && !released) {
            if (world.server.loadCount == loads) return;
            released = true;
            decided.set_value();
            if (fromTheRequest) edit();
        }
        device.engine->waitForWrites();
        if (!holding && world.server.loadCount != loads) {
            edit();
            hold();
        }
    });
    if (fromTheRequest) hold();
    device.engine->synchronize();
    world.scheduler.advance(1);
    EXPECT_TRUE(released) << "the server never answered";
    if (!released) decided.set_value();
    device.engine->waitForWrites();
    step.reset();
    keepWritesInVirtualTime(world, device);
    return heldToTheEnd;
}

// The merge base is read on the cache's queue whenever a decision needs it, and an edit made
// meanwhile goes up: at a new run's first sync, which compares the live tree with it though the
// server copy is unchanged (the edit made while it is read; a sign-out then ends the sync), and
// when the count said there was nothing to merge but the user edited while the server copy was
// read.
struct MergeBaseReadCase {
    const char* name;
    bool newRun; // else another device's change
    bool signOut;
    const char* expected;
    const char* server;
    const char* heard; // one sync, which the edit is sent up with unless the user signed out
};

class TheMergeBaseIsReadOffTheMainThread : public SyncedDevice,
                                           public testing::WithParamInterface<MergeBaseReadCase> {};

TEST_P(TheMergeBaseIsReadOffTheMainThread, AndTheEditIsKept) {
    const MergeBaseReadCase& c = GetParam();
    Device other(world.server);
    if (c.newRun) {
        quit(device);
        startAgainBeforeTheFirstSync(world, device);
        device.delegate.heard.clear();
    } else {
        joinAndSendUp(other, "o");
    }
    const int uploads = world.server.uploadCount;
    EXPECT_TRUE(syncWhileTheQueueIsHeld(world, device, c.newRun, [&] {
        add(device, "x");
        if (c.signOut) device.engine->logOut();
    }));
    EXPECT_EQ(contents(*device.delegate.root), c.expected);
    EXPECT_EQ(serverContents(world.server), c.server);
    EXPECT_EQ(device.engine->state(), 0);
    EXPECT_EQ(world.server.uploadCount, uploads + (c.signOut ? 0 : 1));
    EXPECT_EQ(device.delegate.take(), c.heard);
    if (!c.newRun) {
        sync(other);
        EXPECT_EQ(contents(*other.delegate.root), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Syncs, TheMergeBaseIsReadOffTheMainThread,
                         testing::Values(MergeBaseReadCase{"FirstSyncOfANewRun", true, false, "a,x", "a,x",
                                                           "start,finish"},
                                         MergeBaseReadCase{"SignOutWhileTheMergeBaseIsRead", true, true,
                                                           "a,x", "a", "start,signout,fail"},
                                         MergeBaseReadCase{"EditWhileTheServerCopyIsRead", false, false,
                                                           "a,x,o", "a,x,o", "start,update,finish"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A user's action while a take's copies are on the queue: once the working copy holds the server's
// tree but the merge base does not yet, or once both do but the numbers are not stored.
struct MidChainCase {
    const char* name;
    bool afterMergeBase; // else after the working copy
    bool signOut;        // else an edit
};

class MidChain : public SyncedDevice, public testing::WithParamInterface<MidChainCase> {
  protected:
    std::string file(const char* name) {
        auto tree = ZKTreeItemPlistFile::itemWithFileName(name, device.folder.path());
        return tree ? contents(*tree) : "<none>";
    }
};

TEST_P(MidChain, AnActionBetweenTheStoresOfATakeIsNeitherLostNorResurrected) {
    const MidChainCase& c = GetParam();
    Device other(world.server);
    joinAndSendUp(other, "o");
    ASSERT_EQ(serverContents(world.server), "a,o");

    bool numbers = false, done = false, armed = true;
    device.serverSide->numbersStored = [&] { numbers = true; };
    // Runs after every main-thread task, once this device's writes are on disk, before their answers.
    auto step = world.scheduler.waitForBackground([&] {
        device.engine->waitForWrites();
        if (!armed || done) return;
        const std::string copy = file("SANDBOX_ITEM_v_6"), base = file("LAST_LOADED_ITEM_v_6.aws");
        const bool at = c.afterMergeBase ? (base == "a,o" && !numbers) : (copy == "a,o" && base == "a");
        if (!at) return;
        done = true;
        if (c.signOut)
            device.engine->logOut();
        else
            add(device, "x");
    });
    sync(); // takes the server's copy
    ASSERT_TRUE(done);
    armed = false;
    if (c.signOut) {
        // The signed-out account's tree is no merge base, on disk or in memory.
        EXPECT_EQ(file("LAST_LOADED_ITEM_v_6.aws"), "<none>");
        EXPECT_EQ(contents(*device.engine->syncDataCache().loadLastLoadedItem()), "");
        return;
    }
    sync(); // the edit goes up
    EXPECT_EQ(serverContents(world.server), "a,o,x");
    sync(); // and stays: an idle sync neither loses nor repeats it
    EXPECT_EQ(serverContents(world.server), "a,o,x");
    sync(other);
    EXPECT_EQ(contents(*other.delegate.root), "a,o,x");
}

INSTANTIATE_TEST_SUITE_P(Actions, MidChain,
                         testing::Values(MidChainCase{"EditAfterWorkingCopy", false, false},
                                         MidChainCase{"EditAfterMergeBase", true, false},
                                         MidChainCase{"SignOutAfterWorkingCopy", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bucket is put back to a version another device wrote and this device never held (it took the
// one after it). Merged against this device's newer merge base, the restored copy's missing record
// reads as deleted there, and the merge drops it everywhere.
TEST_F(SyncedDevice, ARestoredCopyOfAnotherDevicesHistoryDropsNothingThisDeviceHolds) {
    Device other(world.server);
    joinAndSendUp(other, "b1");
    const InMemoryServer restored = world.server; // the other device's version, never loaded here
    add(other, "b2");
    sync(other);
    sync();
    ASSERT_EQ(contents(*device.delegate.root), "a,b1,b2");

    world.server.data = restored.data;
    world.server.version = restored.version;
    ++world.server.changeMarker;
    add(device, "x");
    sync();
    EXPECT_EQ(contents(*device.delegate.root), "a,b1,b2,x");
    EXPECT_EQ(serverContents(world.server), "a,b1,b2,x");
}

// The server copy is read on the cache's queue and the sync decides once its tree is there; an
// edit made while it is read is a local change, whichever sync it meets.
struct EditWhileReadCase {
    const char* name;
    bool newDevice;   // a first sync that would take the server's tree
    bool localChange; // else a sync that would take another device's change
    const char* expected;
};

class EditWhileTheServerCopyIsRead : public SyncedDevice,
                                     public testing::WithParamInterface<EditWhileReadCase> {};

TEST_P(EditWhileTheServerCopyIsRead, TheEditSurvivesAndGoesUp) {
    const EditWhileReadCase& c = GetParam();
    Device other(world.server);
    Device* editing = &device;
    if (c.newDevice) {
        signIn(other);
        editing = &other;
    } else {
        joinAndSendUp(other, "o");
        if (c.localChange) add(device, "b");
    }
    duringTheLoadsQueuedWork(world, *editing, [&] { add(*editing, "x"); });
    EXPECT_EQ(contents(*editing->delegate.root), c.expected);
    EXPECT_EQ(serverContents(world.server), c.expected);
    sync(c.newDevice ? device : other);
    EXPECT_EQ(contents(*(c.newDevice ? device : other).delegate.root), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Syncs, EditWhileTheServerCopyIsRead,
                         testing::Values(EditWhileReadCase{"FirstSyncOfANewDevice", true, false, "x,a"},
                                         EditWhileReadCase{"TakeOfAnotherDevicesChange", false, false, "a,x,o"},
                                         EditWhileReadCase{"MergeOfAnotherDevicesChange", false, true, "a,b,x,o"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every sync prepares its work on the cache's queue (the server copy's tree, the merge on a copy of
// the live tree, the upload's encode) and only then changes the live tree: an edit made after any
// task of the sync once the server answered, while queued work is done but not yet taken, is kept,
// goes up, and reaches the other device.
struct EditAtEveryStepCase {
    const char* name;
    bool newDevice;   // the first sync of a device that takes the server's tree
    bool otherChange; // the other device changed the tree first: a merge (else an upload)
    const char* expected; // the records once the edit "x" went up, in id order
    bool ownEdit = true;  // without one, a sync after the other device's change takes it
};

class EditAtEveryStepOfASync : public testing::TestWithParam<EditAtEveryStepCase> {};

std::string joinedSorted(std::vector<std::string> parts) {
    std::sort(parts.begin(), parts.end());
    std::string joined;
    for (const auto& part : parts)
        joined += (joined.empty() ? "" : ",") + part;
    return joined;
}

std::string sortedContents(const ZKTreeItem& root) {
    std::vector<std::string> ids;
    for (const auto& child : root.childItems())
        ids.push_back(child->ID());
    return joinedSorted(std::move(ids));
}

// Runs a sync of the device and calls `act` once, after task `step` of the work the sync queued
// once the server answered (the engine may be gone by then); whether the sync came that far.
bool syncActingAfterTask(SyncWorld& world, Device& device, int step, const std::function<void()>& act) {
    const int loads = world.server.loadCount;
    int tasks = 0;
    bool acted = false;
    auto hook = world.scheduler.waitForBackground([&] {
        if (acted || !device.engine || world.server.loadCount == loads) return;
        device.engine->waitForWrites();
        if (tasks++ != step) return;
        acted = true;
        act();
    });
    device.engine->synchronizeNow();
    world.scheduler.advance(1);
    return acted;
}

TEST_P(EditAtEveryStepOfASync, TheEditSurvivesAndReachesTheOtherDevice) {
    const EditAtEveryStepCase& c = GetParam();
    for (int step = 0;; ++step) {
        SCOPED_TRACE("edit after task " + std::to_string(step));
        SyncedSetup fixture;
        SyncWorld& world = fixture.world;
        Device other(world.server);
        Device* editing = &fixture.device;
        Device* reading = &other;
        if (c.newDevice) {
            other.serverSide->setLoggedIn("a@b.cd");
            other.engine->setDidSyncAfterLastLogin(false);
            other.start();
            std::swap(editing, reading);
        } else {
            fixture.join(other);
            if (c.otherChange) {
                add(other, "o");
                fixture.sync(other);
            }
            if (c.ownEdit) add(fixture.device, "b");
        }
        // Counted from the server's answer: an edit before it is one the sync finds in place.
        if (!syncActingAfterTask(world, *editing, step, [&] { add(*editing, "x"); })) break;
        if (!c.newDevice) {
            EXPECT_EQ(editing->delegate.take().substr(0, 6), "start,");
        }
        EXPECT_EQ(sortedContents(*editing->delegate.root), c.expected);
        fixture.sync(*editing);
        EXPECT_EQ(sortedContents(*editing->delegate.root), c.expected);
        fixture.sync(*reading);
        EXPECT_EQ(sortedContents(*reading->delegate.root), c.expected);
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Syncs, EditAtEveryStepOfASync,
                         testing::Values(EditAtEveryStepCase{"FirstSyncOfANewDevice", true, false, "a,x"},
                                         EditAtEveryStepCase{"SyncAfterOneEdit", false, false, "a,b,x"},
                                         EditAtEveryStepCase{"MergingSync", false, true, "a,b,o,x"},
                                         EditAtEveryStepCase{"TakingSync", false, true, "a,o,x", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Edited after every task, the merge prepared off the main thread never finds the tree as it froze
// it: after a few rounds it is merged on the main thread, and every edit is kept. Without an edit of
// its own before the sync the device takes the other's change, and the take is the first round.
TEST(EditsAfterEveryTask, OfAMergingOrTakingSyncAreAllKept) {
    for (const bool ownEdit : {true, false}) {
        SCOPED_TRACE(ownEdit ? "merge" : "take");
        SyncedSetup fixture;
        SyncWorld& world = fixture.world;
        Device& device = fixture.device;
        Device other(world.server);
        fixture.join(other);
        add(other, "o");
        fixture.sync(other);
        if (ownEdit) add(device, "b");
        const int loads = world.server.loadCount;
        std::vector<std::string> added;
        auto hook = world.scheduler.waitForBackground([&] {
            device.engine->waitForWrites();
            if (world.server.loadCount == loads || added.size() >= 20) return;
            added.push_back((added.size() < 10 ? "x0" : "x") + std::to_string(added.size()));
            add(device, added.back());
        });
        fixture.sync();
        hook.reset();
        EXPECT_GE(added.size(), 4u) << "every round and the last merge saw an edit";
        fixture.sync();
        fixture.sync(other);
        std::string expected = ownEdit ? "a,b,o" : "a,o";
        for (const auto& id : added)
            expected += "," + id;
        EXPECT_EQ(sortedContents(*device.delegate.root), expected);
        EXPECT_EQ(sortedContents(*other.delegate.root), expected);
        ASSERT_TRUE(world.server.data);
        EXPECT_EQ(sortedContents(*ZKTreeItemDictionary::itemWithData(*world.server.data)), expected);
    }
}

// A take of another device's change stores one tree as the working copy and the merge base: the
// server's, byte for byte, as the device that sent it holds it.
TEST_F(SyncedDevice, ATakeStoresTheServersTreeAsBothCopiesByteForByte) {
    Device other(world.server);
    joinAndSendUp(other, "o");
    const int uploads = world.server.uploadCount;
    sync();
    EXPECT_EQ(device.delegate.take(), "start,finish,update");
    EXPECT_EQ(world.server.uploadCount, uploads);
    ASSERT_TRUE(world.server.data);
    const std::string server(world.server.data->begin(), world.server.data->end());
    EXPECT_EQ(readBytes(device.path("LAST_LOADED_ITEM_v_6.aws.plist")), server);
    EXPECT_EQ(readBytes(device.path("SANDBOX_ITEM_v_6.plist")), server);
    EXPECT_EQ(readBytes(device.path("SANDBOX_ITEM_v_6.plist")), readBytes(other.path("SANDBOX_ITEM_v_6.plist")));
    EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*device.delegate.root->snapshot()).bytes, server);
}

// A tree with groups, each level's items sorted by id: "a,g(r1,r2=t)".
std::string sortedTree(const ZKTreeItem& item) {
    std::vector<std::string> parts;
    for (const auto& child : item.childItems()) {
        std::string part = child->ID();
        const auto* rec = dynamic_cast<const RecordItem*>(child.get());
        if (rec && rec->text() && *rec->text() != child->ID()) part += "=" + *rec->text();
        if (child->totalChildsCount() > 0) part += "(" + sortedTree(*child) + ")";
        parts.push_back(part);
    }
    return joinedSorted(std::move(parts));
}

// The edits below act on what the user sees: an item the sync already took away is not edited.
void addInto(Device& device, const std::string& group, const std::string& id) {
    ZKTreeItemPtr into = device.delegate.root->itemByID(group);
    if (!into) return;
    auto item = record(id);
    item->setText(id);
    into->addChild(item);
    device.engine->itemDidChange();
}

void retitle(Device& device, const std::string& id, const std::string& text) {
    auto item = std::dynamic_pointer_cast<RecordItem>(device.delegate.root->itemByID(id));
    if (!item) return;
    item->setText(text);
    device.engine->itemDidChange();
}

void remove(Device& device, const std::string& id) {
    if (ZKTreeItemPtr item = device.delegate.root->itemByID(id)) item->deleteFromParent();
    device.engine->itemDidChange();
}

void moveInto(Device& device, const std::string& id, const std::string& group) {
    ZKTreeItemPtr item = device.delegate.root->itemByID(id), into = device.delegate.root->itemByID(group);
    if (!item || !into || item->parent() == into.get()) return;
    item->deleteFromParent();
    into->addChild(item);
    device.engine->itemDidChange();
}

// The device's tree grows groups "g(r1,r2)" and "h(r3)" beside "a", and goes up.
void holdGroups(SyncedSetup& fixture) {
    Device& device = fixture.device;
    for (const char* group : {"g", "h"}) {
        auto item = record(group);
        item->setText(group);
        item->setIsGroup(true);
        device.delegate.root->addChild(item);
    }
    addInto(device, "g", "r1");
    addInto(device, "g", "r2");
    addInto(device, "h", "r3");
    fixture.sync();
}

// Edits of every kind, one after each task of a sync that takes another device's change (so every
// round after the take and the last merge on the main thread each meet some): the device ends as
// the other device's tree with the same edits made on it.
TEST(EditsOfEveryKindAfterEveryTask, OfATakingSyncAreAllKept) {
    const std::vector<std::function<void(Device&, int)>> kinds = {
        [](Device& d, int i) { addInto(d, i % 2 ? "g" : "h", "x" + std::to_string(i)); },
        [](Device& d, int i) { retitle(d, "r3", "t" + std::to_string(i)); },
        [](Device& d, int i) { moveInto(d, "r2", i % 2 ? "h" : "g"); },
        [](Device& d, int i) { remove(d, "x" + std::to_string(i - 3)); },
        [](Device& d, int i) { retitle(d, "o", "mine" + std::to_string(i)); },
    };
    SyncedSetup fixture;
    SyncWorld& world = fixture.world;
    Device& device = fixture.device;
    holdGroups(fixture);
    Device other(world.server), reference(world.server);
    fixture.join(other);
    add(other, "o");
    fixture.sync(other);
    fixture.join(reference);
    ASSERT_EQ(sortedTree(*reference.delegate.root), "a,g(r1,r2),h(r3),o");
    const int loads = world.server.loadCount;
    int edits = 0;
    auto hook = world.scheduler.waitForBackground([&] {
        device.engine->waitForWrites();
        if (world.server.loadCount == loads || edits >= 20) return;
        for (Device* each : {&device, &reference})
            kinds[edits % kinds.size()](*each, edits);
        ++edits;
    });
    fixture.sync();
    hook.reset();
    EXPECT_GE(edits, 4) << "every round and the last merge saw an edit";
    fixture.sync();
    fixture.sync(other);
    EXPECT_EQ(sortedTree(*device.delegate.root), sortedTree(*reference.delegate.root));
    EXPECT_EQ(sortedTree(*other.delegate.root), sortedTree(*reference.delegate.root));
}

// Edits of every kind made while a merging sync is prepared off the main thread, after each of its
// tasks: the edit is kept as if made before the sync, and both devices end alike.
struct EditDuringAMergeCase {
    const char* name;
    std::function<void(Device&)> otherDevice; // the other device's change, which makes this sync merge
    std::function<void(Device&)> edit;        // this device's edit during the merge
    const char* expected;                     // none: the two devices only have to agree
};

class EditOfEveryKindDuringAMerge : public testing::TestWithParam<EditDuringAMergeCase> {};

TEST_P(EditOfEveryKindDuringAMerge, IsKeptAndBothDevicesEndAlike) {
    const EditDuringAMergeCase& c = GetParam();
    // Without an edit "b" of its own before the sync, the device takes the other's change: an edit
    // during the take's preparation makes it a merge.
    for (const bool ownEdit : {true, false}) {
        for (int step = 0;; ++step) {
            SCOPED_TRACE(std::string(ownEdit ? "merge" : "take") + ", edit after task " + std::to_string(step));
            SyncedSetup fixture;
            SyncWorld& world = fixture.world;
            Device& device = fixture.device;
            holdGroups(fixture);
            Device other(world.server);
            fixture.join(other);
            ASSERT_EQ(sortedTree(*other.delegate.root), "a,g(r1,r2),h(r3)");
            c.otherDevice(other);
            fixture.sync(other);
            if (ownEdit) add(device, "b");
            if (!syncActingAfterTask(world, device, step, [&] { c.edit(device); })) break;
            fixture.sync(device);
            fixture.sync(other);
            fixture.sync(device);
            if (c.expected) {
                std::string expected = c.expected;
                if (!ownEdit) expected.erase(expected.find("b,"), 2);
                EXPECT_EQ(sortedTree(*device.delegate.root), expected);
            }
            EXPECT_EQ(sortedTree(*other.delegate.root), sortedTree(*device.delegate.root));
            if (HasFailure()) break;
        }
    }
}

std::shared_ptr<HolderItem> holderOf(Device& device) {
    return std::dynamic_pointer_cast<HolderItem>(
        device.delegate.root->itemByID(*HolderItem::treeItemClass().defaultId()));
}

// The text of the record the device's holder keeps in a key, not among its children.
std::string heldText(Device& device) {
    const auto holder = holderOf(device);
    return holder && holder->held() ? holder->held()->text().value_or("") : "<none>";
}

// An edit of an item held in a key, made while another device's change is taken or merged, after
// each task of the sync: held items hang below no list, so only their holder's node shows it.
TEST(EditOfAHeldItemDuringASync, IsKeptAndReachesTheOtherDevice) {
    for (const bool ownEdit : {true, false}) {
        int step = 0;
        for (;; ++step) {
            SCOPED_TRACE(std::string(ownEdit ? "merge" : "take") + ", edit after task " + std::to_string(step));
            SyncedSetup fixture;
            SyncWorld& world = fixture.world;
            Device& device = fixture.device;
            const auto holder = std::static_pointer_cast<HolderItem>(HolderItem::treeItemClass().create());
            const auto held = record("held");
            held->setText("old");
            holder->setHeld(held);
            device.delegate.root->addChild(holder);
            device.engine->itemDidChange();
            fixture.sync();
            Device other(world.server);
            fixture.join(other);
            ASSERT_EQ(heldText(other), "old");
            add(other, "o");
            fixture.sync(other);
            if (ownEdit) add(device, "b");
            if (!syncActingAfterTask(world, device, step, [&] {
                    const auto live = holderOf(device);
                    ASSERT_TRUE(live && live->held());
                    live->held()->setText("mine");
                    device.engine->itemDidChange();
                }))
                break;
            fixture.sync(device);
            fixture.sync(other);
            for (Device* each : {&device, &other}) {
                EXPECT_EQ(heldText(*each), "mine");
                EXPECT_NE(sortedContents(*each->delegate.root).find("o"), std::string::npos);
            }
            if (HasFailure()) break;
        }
        EXPECT_GT(step, 3) << "the sync's tasks were each followed by an edit";
    }
}

void addO(Device& other) {
    add(other, "o");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditOfEveryKindDuringAMerge,
    testing::Values(
        EditDuringAMergeCase{"AddIntoAGroup", addO, [](Device& d) { addInto(d, "g", "x"); },
                             "a,b,g(r1,r2,x),h(r3),o"},
        EditDuringAMergeCase{"Delete", addO, [](Device& d) { remove(d, "r1"); }, "a,b,g(r2),h(r3),o"},
        EditDuringAMergeCase{"MoveBetweenGroups", addO, [](Device& d) { moveInto(d, "r2", "h"); },
                             "a,b,g(r1),h(r2,r3),o"},
        EditDuringAMergeCase{"Rename", addO, [](Device& d) { retitle(d, "r3", "t"); }, "a,b,g(r1,r2),h(r3=t),o"},
        EditDuringAMergeCase{"RenameWhatTheOtherDeviceRenamed",
                             [](Device& o) { retitle(o, "r3", "theirs"); },
                             [](Device& d) { retitle(d, "r3", "mine"); }, "a,b,g(r1,r2),h(r3=mine)"},
        EditDuringAMergeCase{"MoveWhatTheOtherDeviceMoved", [](Device& o) { moveInto(o, "r1", "h"); },
                             [](Device& d) { retitle(d, "r1", "t"); }, "a,b,g(r2),h(r1=t,r3)"},
        EditDuringAMergeCase{"DeleteAGroupTheOtherDeviceChanged",
                             [](Device& o) { retitle(o, "r3", "theirs"); }, [](Device& d) { remove(d, "h"); },
                             nullptr},
        EditDuringAMergeCase{"EditWhatTheOtherDeviceDeleted", [](Device& o) { remove(o, "h"); },
                             [](Device& d) { retitle(d, "r3", "mine"); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A synced device with an edit of its own, and another device whose change reached the server
// first: the device's next sync merges. Without the edit it takes the other's change.
struct MergingSetup : SyncedSetup {
    explicit MergingSetup(bool ownEdit = true) {
        join(other);
        add(other, "o");
        sync(other);
        if (ownEdit) add(device, "b");
    }
    Device other{world.server};
};

// The application quits after an edit made while a merge is prepared, after each task of the sync:
// the last save writes the edit, nothing the merge left half done reaches the disk, and the
// device started again from its files merges once more and meets the other device. Without an
// edit of its own the device takes the other's change, which the quit cuts as well.
TEST(QuitDuringAMerge, EveryEditIsOnDiskAndTheNextStartConverges) {
    for (const bool ownEdit : {true, false}) {
        const std::string expected = ownEdit ? "a,b,o,x" : "a,o,x";
        for (int step = 0;; ++step) {
            SCOPED_TRACE(std::string(ownEdit ? "merge" : "take") + ", quit after task " + std::to_string(step));
            MergingSetup fixture(ownEdit);
            SyncWorld& world = fixture.world;
            Device& device = fixture.device;
            Device& other = fixture.other;
            const bool quit = syncActingAfterTask(world, device, step, [&] {
                add(device, "x");
                device.engine->saveAndWait();
                device.engine->setDelegate(nullptr);
                device.engine->setDataSource(nullptr);
                device.writer.reset();
                device.engine.reset();
            });
            if (!quit) break;
            const ZKTreeItemPtr stored =
                ZKTreeItemPlistFile::readItem("SANDBOX_ITEM_v_6", device.folder.path(), SyncRoot::treeItemClass())
                    .item;
            ASSERT_TRUE(stored);
            if (ownEdit) {
                EXPECT_NE(contents(*stored).find("b"), std::string::npos) << contents(*stored);
            }
            EXPECT_NE(contents(*stored).find("x"), std::string::npos) << contents(*stored);

            startAgain(world, device);
            fixture.sync(device);
            fixture.sync(other);
            EXPECT_EQ(sortedTree(*device.delegate.root), expected);
            EXPECT_EQ(sortedTree(*other.delegate.root), expected);
            if (HasFailure()) break;
        }
    }
}

// A sign-out after an edit made while a merge or a take is prepared, after each task of the sync:
// the sync ends failed, nothing of it lands later, the edit stays in the tree and the working copy,
// and nothing made after the sign-out reaches the server.
TEST(SignOutDuringAMerge, EndsTheSyncAndKeepsTheEdit) {
    for (const bool ownEdit : {true, false}) {
        for (int step = 0;; ++step) {
            SCOPED_TRACE(std::string(ownEdit ? "merge" : "take") + ", sign-out after task " + std::to_string(step));
            MergingSetup fixture(ownEdit);
            SyncWorld& world = fixture.world;
            Device& device = fixture.device;
            std::string atSignOut;
            const bool signedOut = syncActingAfterTask(world, device, step, [&] {
                add(device, "x");
                device.engine->logOut();
                atSignOut = sortedTree(*device.delegate.root);
            });
            if (!signedOut) break;
            world.scheduler.advance(2);
            EXPECT_EQ(device.engine->state(), 0);
            const std::string heard = device.delegate.take();
            EXPECT_NE(heard.find("signout"), std::string::npos) << heard;
            const std::string tree = sortedTree(*device.delegate.root);
            EXPECT_EQ(tree, atSignOut) << "the signed-out account's sync changed the tree";
            for (const char* id : {ownEdit ? "b" : "a", "a", "x"})
                EXPECT_NE(tree.find(id), std::string::npos) << id << " lost: " << tree;
            EXPECT_EQ(serverContents(world.server).find('x'), std::string::npos) << serverContents(world.server);
            device.engine->saveAndWait();
            const ZKTreeItemPtr stored =
                ZKTreeItemPlistFile::readItem("SANDBOX_ITEM_v_6", device.folder.path(), SyncRoot::treeItemClass())
                    .item;
            ASSERT_TRUE(stored);
            EXPECT_EQ(sortedTree(*stored), tree);
            if (HasFailure()) break;
        }
    }
}

// What the user does while another device's change is read on the cache's queue, and what this
// device and the server hold once the sync ended.
struct ActWhileReadCase {
    const char* name;
    std::function<void(Device&)> act;
    const char* heard;
    const char* local;
    const char* server;
};

class ActWhileAnotherDevicesChangeIsRead : public SyncedDevice,
                                           public testing::WithParamInterface<ActWhileReadCase> {};

TEST_P(ActWhileAnotherDevicesChangeIsRead, NothingIsLostAndTheEngineStaysUsable) {
    const ActWhileReadCase& c = GetParam();
    Device other(world.server);
    joinAndSendUp(other, "o");
    duringTheLoadsQueuedWork(world, device, [&] { c.act(device); });
    EXPECT_EQ(device.delegate.take(), c.heard);
    EXPECT_EQ(contents(*device.delegate.root), c.local);
    EXPECT_EQ(serverContents(world.server), c.server);
    // The other device then holds what went up.
    sync(other);
    EXPECT_EQ(contents(*other.delegate.root), c.server);
}

void deleteA(Device& device) {
    device.delegate.root->deleteChildsByIDSArray({"a"});
    device.engine->itemDidChange();
}

void retitleA(Device& device) {
    static_cast<RecordItem&>(*device.delegate.root->childWithId("a")).setText("r");
    device.engine->itemDidChange();
}

INSTANTIATE_TEST_SUITE_P(
    Acts, ActWhileAnotherDevicesChangeIsRead,
    testing::Values(ActWhileReadCase{"Delete", deleteA, "start,update,finish", "o", "o"},
                    ActWhileReadCase{"Rename", retitleA, "start,update,finish", "a=r,o", "a=r,o"},
                    ActWhileReadCase{"SecondSync",
                                     [](Device& d) { d.engine->synchronizeNow(); },
                                     "start,finish,update", "a,o", "a,o"},
                    ActWhileReadCase{"SignOut", [](Device& d) { d.engine->logOut(); }, "start,signout,fail", "a",
                                     "a,o"}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine destroyed (the app quits) while the server copy, then the merge base, is read on its
// queue: the queued reads and their answers must not touch what is gone. The parameter is the
// number of main-thread tasks after the load's answer that run first.
class QuitWhileASyncIsPrepared : public SyncedDevice, public testing::WithParamInterface<int> {};

TEST_P(QuitWhileASyncIsPrepared, TouchesNothingGone) {
    Device other(world.server);
    joinAndSendUp(other, "o");
    add(device, "b"); // a merge: the merge base is read on the queue too
    const int loads = world.server.loadCount;
    int tasks = 0;
    auto step = world.scheduler.waitForBackground([&] {
        if (!device.engine || world.server.loadCount == loads) return;
        if (tasks++ < GetParam()) return device.engine->waitForWrites();
        device.engine->setDelegate(nullptr);
        device.engine->setDataSource(nullptr);
        device.writer.reset();
        device.engine.reset(); // the queue's work may still run
    });
    device.engine->synchronizeNow();
    world.scheduler.advance(1);
    EXPECT_FALSE(device.engine);
}

INSTANTIATE_TEST_SUITE_P(Tasks, QuitWhileASyncIsPrepared, testing::Values(0, 1, 2, 3));

} // namespace
