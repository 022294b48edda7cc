#include "sync/share/KTExtentionsSyncManager.h"

#include "model/PlistFile.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/share/KTSyncStatusItem.h"
#include "tests/support/LogCapture.h"
#include "tests/sync/share/ShareFixture.h"

#include <filesystem>
#include <fstream>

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

    PropertyList::ReadResult read =
        PlistFile::dictionaryWithPLISTFile("groupStorage", home.path() + "/group");
    ASSERT_TRUE(read.value);
    EXPECT_TRUE(KTLocalDataTreeItem::itemWithDictionary(*read.value)->isEqual(*root));
}

TEST_F(ShareTest, AnUnchangedTreeIsNotWrittenAgainButTheWidgetStillReloads) {
    auto root = rootWithTask("Write");
    Manager::syncLocalDataStorageNow(root);
    ASSERT_EQ(writes(), 1);
    Manager::syncLocalDataStorageNow(root);
    EXPECT_EQ(writes(), 1);
    scheduler.advance(1.0);
    EXPECT_EQ(center.reloads.size(), 2u);

    // A new process reads its base from the file, so an unchanged tree is not rewritten either.
    Manager::resetForTesting();
    Manager::syncLocalDataStorageNow(root);
    EXPECT_EQ(writes(), 1);
}

TEST_F(ShareTest, AFinishingShareTakesOverTheWaitingRequest) {
    auto root = rootWithTask("Write");
    Manager::syncLocalDataStorage(root);
    Manager::syncLocalDataStorageNow(root);
    // The direct share and the request it ran at once each ask for a reload; the debounce is gone.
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
                Manager::syncLocalDataStorageNow(root); // busy: becomes a debounced request
            }
        });
    Manager::syncLocalDataStorageNow(root);
    NotificationCenter::defaultCenter().removeObserver(token);
    // The first share's completion took the request over and wrote the later task too.
    EXPECT_EQ(writes(), 2);
    PropertyList::ReadResult read =
        PlistFile::dictionaryWithPLISTFile("groupStorage", home.path() + "/group");
    ASSERT_TRUE(read.value);
    EXPECT_EQ(titles(*KTLocalDataTreeItem::itemWithDictionary(*read.value)), titles(*root));
    scheduler.advance(5);
    EXPECT_EQ(writes(), 2);
}

TEST_F(ShareTest, AWriteMarksTheOtherRolesAndPostsTwice) {
    auto root = rootWithTask("Write");
    Manager::syncLocalDataStorageNow(root);
    EXPECT_EQ(changedPosts, 2);
    auto status = Manager::syncStatusItem();
    EXPECT_FALSE(status->needUpdateDevice());
    EXPECT_TRUE(status->needUpdateWatchApp());
    EXPECT_TRUE(status->needUpdateWidget());
}

TEST_F(ShareTest, ALoadFromTheServerMarksTheStatusAndReloadsWhetherOrNotItWrites) {
    auto root = rootWithTask("Write");
    Manager::syncLocalDataStorageNow(root);
    Manager::updateSyncStatusWithBlock([](KTSyncStatusItem& status) {
        status.setNeedUpdateDevice(true);
        status.setNeedUpdateWidget(false);
    });
    scheduler.advance(2);
    center.reloads.clear();

    Manager::dataLoadedFromServer(root);
    EXPECT_EQ(writes(), 1) << "the tree did not change";
    auto status = Manager::syncStatusItem();
    EXPECT_FALSE(status->needUpdateDevice());
    EXPECT_TRUE(status->needUpdateWatchApp());
    EXPECT_TRUE(status->needUpdateWidget());
    scheduler.advance(1);
    EXPECT_EQ(center.reloads.size(), 1u);

    root->tasksList()->addTaskWithTitle("Read");
    Manager::dataLoadedFromServer(root);
    EXPECT_EQ(writes(), 2);
}

TEST_F(ShareTest, TheForbiddenFlagNeverStopsTheApp) {
    Manager::updateSyncStatusWithBlock(
        [](KTSyncStatusItem& status) { status.setDoesSyncFromExtentionsForbuded(true); });
    Manager::syncLocalDataStorageNow(rootWithTask("Write"));
    EXPECT_EQ(writes(), 1);
}

// A failed write once left the base at the new tree, so the next share found nothing to write and
// the widget kept the old tree until the user changed something else.
TEST_F(ShareTest, AFailedWriteIsLoggedAndRetriedByTheNextShare) {
    auto root = rootWithTask("Write");
    Manager::syncLocalDataStorageNow(root);
    root->tasksList()->addTaskWithTitle("Read");
    LogCapture log;
    AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
    Manager::syncLocalDataStorageNow(root);
    AtomicFile::failStepForTesting(std::nullopt);
    bool logged = false;
    for (const auto& line : log.lines)
        logged |= line.find("not written") != std::string::npos;
    EXPECT_TRUE(logged);

    Manager::syncLocalDataStorageNow(root);
    PropertyList::ReadResult read =
        PlistFile::dictionaryWithPLISTFile("groupStorage", home.path() + "/group");
    ASSERT_TRUE(read.value);
    EXPECT_EQ(titles(*KTLocalDataTreeItem::itemWithDictionary(*read.value)), titles(*root));
}

// ---- Damaged and foreign group files ----------------------------------------------------------------

struct BadFile {
    const char* name;
    std::string bytes;
};

std::vector<BadFile> badFiles() {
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
    return {{"torn", "bplist00\xd1\x01\x02"},
            {"not a property list", "garbage"},
            {"unknown layout", PropertyList::encodeBinary(earlyLayout).bytes},
            {"another class", PropertyList::encodeBinary(foreign).bytes}};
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
        PropertyList::ReadResult read =
            PlistFile::dictionaryWithPLISTFile("groupStorage", home.path() + "/group");
        ASSERT_TRUE(read.value);
        EXPECT_TRUE(KTLocalDataTreeItem::itemWithDictionary(*read.value)->isEqual(*root));
    }
}

TEST_F(ShareTest, TheWidgetKeepsItsTreeWhenTheGroupFileCannotBeUsed) {
    Manager::syncLocalDataStorageNow(rootWithTask("Write"));
    const std::string good = [&] {
        std::ifstream in(groupFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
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
    EXPECT_FALSE(std::filesystem::exists(groupFile()));
    auto status = Manager::syncStatusItem();
    EXPECT_TRUE(status->doesSyncFromExtentionsForbuded());
    EXPECT_FALSE(status->needUpdateWidget()) << "the status file was deleted before the flag was set";
    EXPECT_TRUE(UserDefaults::standard().boolForKey(Manager::kFixMigrationKey));

    // The check ran in this domain: the same file found again is left alone.
    writeBytes(groupFile(), early);
    Manager::load();
    EXPECT_TRUE(std::filesystem::exists(groupFile()));
}

TEST_F(ShareTest, StartUpKeepsAGoodGroupFileAndStillSpendsTheCheck) {
    Manager::syncLocalDataStorageNow(rootWithTask("Write"));
    Manager::load();
    EXPECT_TRUE(std::filesystem::exists(groupFile()));
    EXPECT_TRUE(UserDefaults::standard().boolForKey(Manager::kFixMigrationKey));
}

} // namespace
