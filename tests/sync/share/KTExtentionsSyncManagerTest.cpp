#include "sync/share/KTExtentionsSyncManager.h"

#include "model/PlistFile.h"
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/share/KTSyncStatusItem.h"
#include "tests/support/HandMadePropertyList.h"
#include "tests/support/LogCapture.h"
#include "tests/sync/share/ShareFixture.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using Manager = KTExtentionsSyncManager;

// ---- The app's share ------------------------------------------------------------------------------

TEST_F(ShareTest, TenChangesWithinTheDebounceGiveOneWriteAndOneReloadASecondLater) {
    auto root = rootWithTask("Write");
    for (int i = 0; i < 10; ++i) {
        if (i > 0) scheduler.advance(0.15);
        root->tasksList()->addTaskWithTitle("Task " + std::to_string(i));
        Manager::syncLocalDataStorage(root);
    }
    EXPECT_EQ(writes(), 0) << "nothing is written while changes keep coming";
    scheduler.advance(0.19);
    EXPECT_EQ(writes(), 0);
    scheduler.advance(0.02);
    EXPECT_EQ(writes(), 1);
    ASSERT_TRUE(std::filesystem::exists(groupFile()));
    scheduler.advance(0.95);
    EXPECT_TRUE(center.reloads.empty());
    scheduler.advance(0.1);
    EXPECT_EQ(center.reloads.size(), 1u);

    // The bytes the tree's dictionary encodes to: the queued, streamed write changes none.
    EXPECT_EQ(fileBytes(groupFile()),
              PropertyList::encodeBinary(Value(ZKTreeItemDictionary::toDictionary(*root))).bytes);
}

TEST_F(ShareTest, AnUnchangedTreeIsNotWrittenAgainButTheWidgetStillReloads) {
    auto root = rootWithTask("Write");
    Manager::syncLocalDataStorageNow(root);
    scheduler.runPending();
    ASSERT_EQ(writes(), 1);
    Manager::syncLocalDataStorageNow(root);
    scheduler.runPending();
    EXPECT_EQ(writes(), 1);
    scheduler.advance(1.0);
    EXPECT_EQ(center.reloads.size(), 2u);

    // A new process does not know what the file holds: its first share writes.
    Manager::resetForTesting();
    Manager::syncLocalDataStorageNow(root);
    scheduler.runPending();
    EXPECT_EQ(writes(), 2);
}

// The status record says "load" once before the copy goes to the writer and once after it landed;
// the reload follows a second later.
TEST_F(ShareTest, TheStatusIsMarkedAroundTheWriteAndTheReloadComesAfterIt) {
    auto root = rootWithTask("Write");
    std::vector<bool> fileHeldTheTree;
    auto token = NotificationCenter::defaultCenter().addObserver(
        Manager::kDataWasChangedNotification, nullptr, [&](const Notification&) {
            fileHeldTheTree.push_back(
                std::filesystem::exists(groupFile()) &&
                fileBytes(groupFile()) ==
                    PropertyList::encodeBinary(Value(ZKTreeItemDictionary::toDictionary(*root))).bytes);
        });
    Manager::syncLocalDataStorageNow(root);
    EXPECT_EQ(fileHeldTheTree, std::vector<bool>{false}) << "the second mark waits for the write";
    scheduler.runPending();
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(fileHeldTheTree, (std::vector<bool>{false, true}));
    EXPECT_TRUE(center.reloads.empty());
    scheduler.advance(1.0);
    EXPECT_EQ(center.reloads.size(), 1u);
}

// The share copies the tree when it is asked for: a change made after that is not in that write,
// and the change's own request writes it.
TEST_F(ShareTest, AChangeAfterTheShareWasAskedForGoesWithTheNextWrite) {
    auto root = rootWithTask("Write");
    const auto asked = titles(*root);
    Manager::syncLocalDataStorageNow(root);
    root->tasksList()->addTaskWithTitle("Later");
    Manager::syncLocalDataStorage(root);
    Manager::waitForWrites();
    EXPECT_EQ(sharedTitles(), asked);

    scheduler.advance(Manager::kDebounce);
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(sharedTitles(), titles(*root));
}

// The quit: a request still in its debounce is written, and so is what the writer still holds; the
// main loop that would run their completions has ended.
TEST_F(ShareTest, TheQuitWritesTheWaitingRequestAndLetsTheWriteLand) {
    auto root = sharedThenChanged("Before the quit");

    Manager::finishWrites();
    EXPECT_EQ(sharedTitles(), titles(*root));
}

TEST_F(ShareTest, AFinishingShareTakesOverTheWaitingRequest) {
    auto root = rootWithTask("Write");
    Manager::syncLocalDataStorage(root);
    Manager::syncLocalDataStorageNow(root);
    // The direct share and the request its completion ran each ask for a reload; the debounce is
    // gone, and the request, finding the tree as written, writes nothing.
    scheduler.advance(5);
    EXPECT_EQ(center.reloads.size(), 2u);
    EXPECT_EQ(writes(), 1);
}

TEST_F(ShareTest, AShareAskedForDuringAShareComesBackAfterIt) {
    auto root = rootWithTask("Write");
    int nested = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        Manager::kDataWasChangedNotification, nullptr, [&](const Notification&) {
            if (nested++ == 0) {
                root->tasksList()->addTaskWithTitle("Later");
                Manager::syncLocalDataStorage(root);    // the change, as the model announces it
                Manager::syncLocalDataStorageNow(root); // busy: becomes a debounced request
            }
        });
    Manager::syncLocalDataStorageNow(root);
    scheduler.runPending();
    NotificationCenter::defaultCenter().removeObserver(token);
    // The first share's completion took the request over and wrote the later task too.
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(sharedTitles(), titles(*root));
    scheduler.advance(5);
    EXPECT_EQ(writes(), 2);
}

TEST_F(ShareTest, AWriteMarksTheOtherRolesAndPostsTwice) {
    auto root = rootWithTask("Write");
    Manager::syncLocalDataStorageNow(root);
    scheduler.runPending();
    EXPECT_EQ(changedPosts, 2);
    auto status = Manager::syncStatusItem();
    EXPECT_FALSE(status->needUpdateDevice());
    EXPECT_TRUE(status->needUpdateWatchApp());
    EXPECT_TRUE(status->needUpdateWidget());
}

// A load fills the tree without announcing a change, so it counts as one: it is written.
TEST_F(ShareTest, ALoadFromTheServerMarksTheStatusWritesAndReloads) {
    auto root = rootWithTask("Write");
    Manager::syncLocalDataStorageNow(root);
    scheduler.runPending();
    Manager::updateSyncStatusWithBlock([](KTSyncStatusItem& status) {
        status.setNeedUpdateDevice(true);
        status.setNeedUpdateWidget(false);
    });
    scheduler.advance(2);
    center.reloads.clear();

    root->tasksList()->addTaskWithTitle("Read");
    Manager::dataLoadedFromServer(root);
    scheduler.runPending();
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(sharedTitles(), titles(*root));
    auto status = Manager::syncStatusItem();
    EXPECT_FALSE(status->needUpdateDevice());
    EXPECT_TRUE(status->needUpdateWatchApp());
    EXPECT_TRUE(status->needUpdateWidget());
    scheduler.advance(1);
    EXPECT_EQ(center.reloads.size(), 1u);
}

TEST_F(ShareTest, TheForbiddenFlagNeverStopsTheApp) {
    Manager::updateSyncStatusWithBlock(
        [](KTSyncStatusItem& status) { status.setDoesSyncFromExtentionsForbuded(true); });
    Manager::syncLocalDataStorageNow(rootWithTask("Write"));
    scheduler.runPending();
    EXPECT_EQ(writes(), 1);
}

// A failed write once left the base at the new tree, so the next share found nothing to write and
// the widget kept the old tree until the user changed something else.
TEST_F(ShareTest, AFailedWriteIsLoggedAndRetriedByTheNextShare) {
    auto root = sharedThenChanged("Read");
    LogCapture log;
    AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
    scheduler.advance(Manager::kDebounce);
    AtomicFile::failStepForTesting(std::nullopt);
    bool logged = false;
    for (const auto& line : log.lines)
        logged |= line.find("not written") != std::string::npos;
    EXPECT_TRUE(logged);

    // No change since: the tree is still to write.
    Manager::syncLocalDataStorageNow(root);
    scheduler.runPending();
    EXPECT_EQ(sharedTitles(), titles(*root));
}

// ---- Damaged and foreign group files ----------------------------------------------------------------

struct BadFile {
    const char* name;
    std::string bytes;
};

std::vector<BadFile> badFiles() {
    const EveryRepeatStoredOnce storedOnce;
    const Value earlyLayout(Value::Dictionary{
        {"className", "KTLocalDataTreeItem"},
        {"id", "KTLocalDataTreeItem"},
        {"children",
         Value::Array{Value(Value::Dictionary{
                          {"className", "KTAppSettings"}, {"id", "settings"}, {"children", Value::Array{}}}),
                      Value(Value::Dictionary{{"className", "ZKTreeItem"},
                                              {"id", "tasksList"},
                                              {"children", Value::Array{}}})}}});
    const Value foreign(
        Value::Dictionary{{"className", "KTSyncStatusItem"}, {"id", "x"}, {"children", Value::Array{}}});
    // About 1 MiB on disk, the title stored once; read with a copy in each task it took a hundred
    // times that, past the bound of sixteen times the file plus 64 MiB.
    auto oneTitleEverywhere = ZKTreeItem::create<KTLocalDataTreeItem>();
    const std::string title(1 << 20, 't');
    for (int i = 0; i < 100; ++i)
        oneTitleEverywhere->tasksList()->addTaskWithTitle(title);
    return {{"torn", "bplist00\xd1\x01\x02"},
            {"not a property list", "garbage"},
            {"unknown layout", PropertyList::encodeBinary(earlyLayout).bytes},
            {"another class", PropertyList::encodeBinary(foreign).bytes},
            {"one long title in every task",
             ZKTreeItemDictionary::toBinaryPropertyList(*oneTitleEverywhere).bytes}};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(ShareTest, TheAppRewritesAGroupFileItCannotUse) {
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.name);
        Manager::resetForTesting();
        writeBytes(groupFile(), bad.bytes);
        // Even a tree equal to a new root's is written: the unusable file is no base.
        auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
        Manager::syncLocalDataStorageNow(root);
        scheduler.runPending();
        PropertyList::ReadResult read =
            PlistFile::dictionaryWithPLISTFile("groupStorage", home.path() + "/group");
        ASSERT_TRUE(read.value);
        EXPECT_TRUE(KTLocalDataTreeItem::itemWithDictionary(*read.value)->isEqual(*root));
    }
}

TEST_F(ShareTest, TheWidgetKeepsItsTreeWhenTheGroupFileCannotBeUsed) {
    Manager::syncLocalDataStorageNow(rootWithTask("Write"));
    scheduler.runPending();
    const std::string good = fileBytes(groupFile());
    ProcessRole::set(ProcessRole::Kind::Widget);
    Manager::resetForTesting();
    auto widgetRoot = ZKTreeItem::create<KTLocalDataTreeItem>();
    ASSERT_TRUE(Manager::syncLocalDataStorageNow(widgetRoot));
    const auto loaded = titles(*widgetRoot);
    ASSERT_NE(std::find(loaded.begin(), loaded.end(), "Write"), loaded.end());

    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.name);
        writeBytes(groupFile(), bad.bytes);
        Manager::setNeedLoadDataFromStorage();
        EXPECT_FALSE(Manager::syncLocalDataStorageNow(widgetRoot));
        EXPECT_EQ(titles(*widgetRoot), loaded);
    }
    // The lock was freed: a good file loads again.
    writeBytes(groupFile(), good);
    Manager::setNeedLoadDataFromStorage();
    EXPECT_TRUE(Manager::syncLocalDataStorageNow(widgetRoot));
    EXPECT_EQ(titles(*widgetRoot), loaded);
}

// ---- The widget's share ---------------------------------------------------------------------------

TEST_F(ShareTest, TheWidgetLoadsOrFirstSavesByFileAndForbiddenFlag) {
    struct Case {
        const char* name;
        bool file;
        bool forbidden;
        bool expectLoad;
        bool expectWrite;
    };
    const Case cases[] = {{"file, allowed", true, false, true, false},
                          {"file, forbidden", true, true, true, false},
                          {"no file, forbidden", false, true, false, false},
                          {"no file, allowed", false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home.path() + "/group");
        ProcessRole::set(ProcessRole::Kind::App);
        Manager::resetForTesting();
        if (c.file) Manager::syncLocalDataStorageNow(rootWithTask("From the app"));
        scheduler.advance(2); // the app's reload goes out
        Manager::updateSyncStatusWithBlock([&](KTSyncStatusItem& status) {
            status.setDoesSyncFromExtentionsForbuded(c.forbidden);
            status.setNeedUpdateDevice(false);
            status.setNeedUpdateWatchApp(false);
            status.setNeedUpdateWidget(true);
        });
        ProcessRole::set(ProcessRole::Kind::Widget);
        Manager::resetForTesting();
        changedPosts = loads = 0;
        center.reloads.clear();

        auto widgetRoot = rootWithTask("Widget's own");
        EXPECT_TRUE(Manager::doesAppNeedMakeFirstLoading());
        Manager::syncLocalDataStorageNow(widgetRoot);
        scheduler.runPending();
        const auto seen = titles(*widgetRoot);
        const bool hasAppTask = std::find(seen.begin(), seen.end(), "From the app") != seen.end();
        EXPECT_EQ(hasAppTask, c.expectLoad);
        EXPECT_EQ(loads, c.expectLoad ? 1 : 0);
        EXPECT_EQ(writes(), c.expectWrite ? 1 : 0);
        EXPECT_EQ(Manager::doesAppNeedMakeFirstLoading(), !c.expectLoad && !c.expectWrite);
        auto status = Manager::syncStatusItem();
        EXPECT_EQ(status->needUpdateWidget(), !c.expectLoad);
        EXPECT_EQ(status->needUpdateDevice(), c.expectWrite);
        EXPECT_EQ(status->needUpdateWatchApp(), c.expectWrite);
        scheduler.advance(2);
        EXPECT_TRUE(center.reloads.empty()) << "the widget never asks for its own reload";
    }
}

TEST_F(ShareTest, TheWidgetLoadsEvenATreeEqualToItsOwn) {
    auto appRoot = rootWithTask("Write");
    Manager::syncLocalDataStorageNow(appRoot);
    scheduler.runPending();
    ProcessRole::set(ProcessRole::Kind::Widget);
    Manager::resetForTesting();
    auto widgetRoot = std::dynamic_pointer_cast<KTLocalDataTreeItem>(appRoot->copy());
    for (int i = 0; i < 2; ++i) {
        Manager::setNeedLoadDataFromStorage();
        EXPECT_TRUE(Manager::syncLocalDataStorageNow(widgetRoot));
    }
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(writes(), 1);
}

TEST_F(ShareTest, EachWidgetLoadLeavesItsRootEqualToTheSharedTreeAndWiredToItself) {
    auto appRoot = rootWithTask("Write");
    auto widgetRoot = rootWithTask("Widget's own");
    for (const char* added : {"Read", "Third"}) {
        SCOPED_TRACE(added);
        ProcessRole::set(ProcessRole::Kind::App);
        Manager::resetForTesting();
        appRoot->tasksList()->addTaskWithTitle(added);
        ASSERT_TRUE(Manager::syncLocalDataStorageNow(appRoot));
        ProcessRole::set(ProcessRole::Kind::Widget);
        Manager::resetForTesting();
        ASSERT_TRUE(Manager::syncLocalDataStorageNow(widgetRoot));

        EXPECT_TRUE(widgetRoot->isEqual(*appRoot));
        EXPECT_EQ(widgetRoot->tasksList()->callBack(), widgetRoot.get());
        for (const auto& item : widgetRoot->allElementsArrayWithRoot(false)) {
            EXPECT_EQ(item->rootItem(), widgetRoot.get()) << item->shortDescription();
            EXPECT_FALSE(item->isLoading()) << item->shortDescription();
        }
    }
}

// ---- Start-up ---------------------------------------------------------------------------------------

TEST_F(ShareTest, StartUpWithoutAGroupFileForbidsFirstSaves) {
    Manager::updateSyncStatusWithBlock(
        [](KTSyncStatusItem& status) { status.setDoesSyncFromExtentionsForbuded(false); });
    Manager::load();
    EXPECT_TRUE(Manager::syncStatusItem()->doesSyncFromExtentionsForbuded());
}

TEST_F(ShareTest, StartUpDeletesAnUnknownLayoutOncePerDomain) {
    const std::string early = badFiles()[2].bytes;
    writeBytes(groupFile(), early);
    Manager::updateSyncStatusWithBlock([](KTSyncStatusItem& status) { status.setNeedUpdateWidget(true); });
    Manager::load();
    scheduler.runPending(); // the check reads on the share's queue
    EXPECT_FALSE(std::filesystem::exists(groupFile()));
    auto status = Manager::syncStatusItem();
    EXPECT_TRUE(status->doesSyncFromExtentionsForbuded());
    EXPECT_FALSE(status->needUpdateWidget()) << "the status file was deleted before the flag was set";
    EXPECT_TRUE(UserDefaults::standard().boolForKey(Manager::kFixMigrationKey));

    // The check ran in this domain: the same file found again is left alone.
    writeBytes(groupFile(), early);
    Manager::load();
    scheduler.runPending();
    EXPECT_TRUE(std::filesystem::exists(groupFile()));
}

// The check deleted the unknown file on the share's queue and set the ban on first saves only
// later, on the main thread: a widget load between the two found neither and wrote its own tree
// as the share.
TEST_F(ShareTest, AWidgetLoadRightAfterTheCheckDeletedAnUnknownLayoutMakesNoFirstSave) {
    writeBytes(groupFile(), badFiles()[2].bytes);
    ProcessRole::set(ProcessRole::Kind::Widget);
    Manager::resetForTesting();
    Manager::load();
    Manager::waitForWrites(); // the check is done; the main thread has run nothing since
    std::optional<bool> answer;
    Manager::loadDataFromStorage(rootWithTask("Widget's own"), [&](bool usable) { answer = usable; });
    scheduler.runPending();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(writes(), 0);
    EXPECT_FALSE(std::filesystem::exists(groupFile()));
    EXPECT_TRUE(Manager::syncStatusItem()->doesSyncFromExtentionsForbuded());
}

TEST_F(ShareTest, StartUpKeepsAGoodGroupFileAndStillSpendsTheCheck) {
    Manager::syncLocalDataStorageNow(rootWithTask("Write"));
    Manager::waitForWrites();
    Manager::load();
    scheduler.runPending();
    EXPECT_TRUE(std::filesystem::exists(groupFile()));
    EXPECT_TRUE(UserDefaults::standard().boolForKey(Manager::kFixMigrationKey));
}

} // namespace
