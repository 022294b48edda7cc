#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HandMadePropertyList.h"
#include "tests/support/LogCapture.h"
#include "tests/sync/SyncFixtures.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

enum class Stored { Tree, NotAPlist, NoVersion, Truncated };

struct File {
    std::string name; // without ".plist"
    Stored stored;
    std::vector<std::string> ids;
};

void store(const Device& device, const File& file) {
    const std::string path = device.path(file.name + ".plist");
    auto root = syncRoot(file.ids, file.stored == Stored::NoVersion ? 0 : 6);
    ASSERT_FALSE(ZKTreeItemPlistFile::saveToFile(*root, file.name, device.folder.path()));
    if (file.stored == Stored::NotAPlist) std::ofstream(path) << "not a property list";
    if (file.stored == Stored::Truncated) fs::resize_file(path, fs::file_size(path) / 2);
}

std::vector<std::string> listing(const Device& device) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(device.folder.path())) {
        std::string name = entry.path().filename().string();
        if (name.rfind("defaults", 0) == 0) continue;
        // Time stamps vary: "X.plist.broken-<stamp>" is listed as "X.plist.broken".
        if (auto at = name.find(".broken-"); at != std::string::npos) name = name.substr(0, at + 7);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct CacheCase {
    const char* name;
    std::vector<File> files;
    std::string yielded;             // contents of the working copy
    std::vector<std::string> after;  // folder listing after the load
    std::vector<std::string> alerts; // messages shown (logged in)
    bool loggedOut = false;          // the broken-storage alert signs out
};

// The working copy as the application reads it at start: on the queue, the tree answered through
// the main thread.
ZKTreeItemPtr loadOnTheQueue(SyncWorld& world, ZKSyncDataCache& cache) {
    ZKTreeItemPtr loaded;
    bool answered = false;
    cache.loadSandboxItem([&](ZKTreeItemPtr item, bool) {
        loaded = std::move(item);
        answered = true;
    });
    EXPECT_FALSE(answered);
    world.scheduler.advance(0); // waits for the queue, then runs the answer
    EXPECT_TRUE(answered);
    return loaded;
}

class CacheFiles : public testing::TestWithParam<std::tuple<CacheCase, bool>> {};

TEST_P(CacheFiles, LoadingTheWorkingCopy) {
    const auto& [c, onTheQueue] = GetParam();
    SyncWorld world;
    Device device(world.server);
    device.serverSide->setLoggedIn("a@b.cd");
    for (const File& file : c.files)
        store(device, file);
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    auto load = [&] { return onTheQueue ? loadOnTheQueue(world, cache) : cache.loadSandboxItem(); };

    ZKTreeItemPtr loaded = load();

    EXPECT_EQ(contents(*loaded), c.yielded);
    EXPECT_EQ(listing(device), c.after);
    std::vector<std::string> messages;
    for (const auto& alert : world.alerts.shown())
        messages.push_back(alert.message);
    EXPECT_EQ(messages, c.alerts);
    EXPECT_EQ(device.engine->isLogin(), !c.loggedOut);
    // Once per cache: a second load tells nothing more.
    load();
    EXPECT_EQ(world.alerts.shown().size(), c.alerts.size());
}

const char* const kUpdate = "Please update the app on all your other devices.";
const char* const kBroken = "Local data storage is broken";

INSTANTIATE_TEST_SUITE_P(
    Table, CacheFiles,
    testing::Combine(testing::Values(
        CacheCase{"FirstStart", {}, "", {"SANDBOX_ITEM_v_6.plist"}, {}},
        CacheCase{"OnlyVersion4",
                  {{"SANDBOX_ITEM_v_4", Stored::Tree, {"a"}}},
                  "a",
                  {"SANDBOX_ITEM_v_4.plist", "SANDBOX_ITEM_v_6.plist"},
                  {kUpdate}},
        CacheCase{"BrokenCurrentWithVersion5",
                  {{"SANDBOX_ITEM_v_6", Stored::NotAPlist, {}}, {"SANDBOX_ITEM_v_5", Stored::Tree, {"b"}}},
                  "b",
                  {"SANDBOX_ITEM_v_5.plist", "SANDBOX_ITEM_v_6.plist.broken"},
                  {}},
        CacheCase{"CurrentOfNoVersionWithVersion5",
                  {{"SANDBOX_ITEM_v_6", Stored::NoVersion, {"x"}}, {"SANDBOX_ITEM_v_5", Stored::Tree, {"b"}}},
                  "b",
                  {"SANDBOX_ITEM_v_5.plist", "SANDBOX_ITEM_v_6.plist.broken"},
                  {}},
        CacheCase{
            "BrokenCurrentAndBrokenVersion5",
            {{"SANDBOX_ITEM_v_6", Stored::NotAPlist, {}}, {"SANDBOX_ITEM_v_5", Stored::NoVersion, {"b"}}},
            "",
            {"SANDBOX_ITEM_v_5.plist.broken", "SANDBOX_ITEM_v_6.plist", "SANDBOX_ITEM_v_6.plist.broken"},
            {kBroken},
            true},
        CacheCase{"TruncatedCurrent",
                  {{"SANDBOX_ITEM_v_6", Stored::Truncated, {"a", "b"}}},
                  "",
                  {"SANDBOX_ITEM_v_6.plist", "SANDBOX_ITEM_v_6.plist.broken"},
                  {kBroken},
                  true}), testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "OnTheQueue" : "");
    });

TEST(SyncDataCache, ABrokenFileIsKeptByteForByte) {
    SyncWorld world;
    Device device(world.server);
    store(device, {"SANDBOX_ITEM_v_6", Stored::Truncated, {"a"}});
    const std::string before = readBytes(device.path("SANDBOX_ITEM_v_6.plist"));
    device.engine->syncDataCache().loadSandboxItem();
    for (const auto& entry : fs::directory_iterator(device.folder.path())) {
        if (entry.path().string().find(".broken-") != std::string::npos) {
            EXPECT_EQ(readBytes(entry.path().string()), before);
        }
    }
}

TEST(SyncDataCache, AFailedWriteKeepsTheFileAndTheNextStoreWritesAgain) {
    SyncWorld world;
    Device device(world.server);
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    cache.loadSandboxItem();
    auto edited = syncRoot({"a"});

    AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
    EXPECT_TRUE(cache.setSandboxItem(edited));
    AtomicFile::failStepForTesting(std::nullopt);
    EXPECT_EQ(contents(*cache.loadSandboxItem()), "");

    EXPECT_FALSE(cache.setSandboxItem(edited));
    EXPECT_EQ(contents(*cache.loadSandboxItem()), "a");
}

TEST(SyncDataCache, MergeBaseStoresKeepTheFormerInTheBackup) {
    SyncWorld world;
    Device device(world.server);
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    EXPECT_EQ(contents(*cache.loadLastLoadedItem()), "");
    EXPECT_TRUE(device.has("LAST_LOADED_ITEM_v_6.aws.plist"));
    EXPECT_FALSE(cache.loadLastLoadedItemBackup());

    cache.setLastLoadedItem(syncRoot({"first"}), true);
    cache.setLastLoadedItem(syncRoot({"second"}), true);
    EXPECT_EQ(contents(*cache.loadLastLoadedItem()), "second");
    EXPECT_EQ(contents(*cache.loadLastLoadedItemBackup()), "first");

    cache.setLastLoadedItem(syncRoot({"third"}), false);
    EXPECT_EQ(contents(*cache.loadLastLoadedItemBackup()), "first");
}

TEST(SyncDataCache, TheMergeBaseIsKeptOnDiskOnly) {
    // A merge base kept in memory once read or written held a second design-scale tree.
    SyncWorld world;
    Device device(world.server);
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    ZKTreeItemPtr stored = syncRoot({"stored"});
    const std::weak_ptr<ZKTreeItem> handedOver = stored;
    bool answered = false;
    cache.setLastLoadedItem(std::move(stored), false, [&](const auto& error) { answered = !error; });
    cache.waitForWrites();
    world.scheduler.runPending();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(handedOver.expired());

    const std::weak_ptr<ZKTreeItem> read = cache.loadLastLoadedItem();
    EXPECT_TRUE(read.expired());
    // Each read is the file as it is now.
    ASSERT_FALSE(ZKTreeItemPlistFile::saveToFile(*syncRoot({"replaced"}), "LAST_LOADED_ITEM_v_6.aws",
                                                 device.folder.path()));
    EXPECT_EQ(contents(*cache.loadLastLoadedItem()), "replaced");
}

TEST(SyncDataCache, AMergeBaseStoredFromASnapshotHasTheBytesOfOneStoredFromTheTree) {
    SyncWorld world;
    Device device(world.server);
    ZKTreeItemPtr tree = syncRoot({"a", "b"});
    static_cast<RecordItem&>(*tree->childWithId("a")).setNumber(2.5);
    device.engine->syncDataCache().setLastLoadedItem(tree->snapshot(), false);
    device.engine->waitForWrites();
    ASSERT_FALSE(ZKTreeItemPlistFile::saveToFile(*tree->copy(), "copy", device.folder.path()));
    EXPECT_EQ(readBytes(device.path("LAST_LOADED_ITEM_v_6.aws.plist")), readBytes(device.path("copy.plist")));
}

TEST(SyncDataCache, TheFirstStoreAfterAnOlderMergeBaseKeepsItInTheBackup) {
    // Only the current version's merge-base file was copied to the backup, so the first store
    // after an update left no backup of the older merge base that had just been read.
    SyncWorld world;
    Device device(world.server);
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    ASSERT_FALSE(ZKTreeItemPlistFile::saveToFile(*syncRoot({"older"}), "LAST_LOADED_ITEM_v_5.aws",
                                                 device.folder.path()));
    EXPECT_EQ(contents(*cache.loadLastLoadedItem()), "older");
    cache.setLastLoadedItem(syncRoot({"new"}), true);
    ZKTreeItemPtr backup = cache.loadLastLoadedItemBackup();
    ASSERT_TRUE(backup);
    EXPECT_EQ(contents(*backup), "older");
}

TEST(SyncDataCache, AFailedMergeBaseWriteKeepsTheMergeBaseFile) {
    SyncWorld world;
    Device device(world.server);
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    cache.setLastLoadedItem(syncRoot({"first"}), true);
    cache.waitForWrites();
    std::optional<ZKError> failure;
    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    cache.setLastLoadedItem(syncRoot({"second"}), true, [&](const auto& error) { failure = error; });
    cache.waitForWrites();
    AtomicFile::failStepForTesting(std::nullopt);
    world.scheduler.runPending();
    EXPECT_TRUE(failure);
    EXPECT_EQ(contents(*cache.loadLastLoadedItem()), "first");
}

TEST(SyncDataCache, AnUnreadableMergeBaseIsKeptAsideAndTheNextOlderRead) {
    SyncWorld world;
    Device device(world.server);
    store(device, {"LAST_LOADED_ITEM_v_6.aws", Stored::NotAPlist, {}});
    store(device, {"LAST_LOADED_ITEM_v_5.aws", Stored::Tree, {"m"}});
    EXPECT_EQ(contents(*device.engine->syncDataCache().loadLastLoadedItem()), "m");
    EXPECT_EQ(listing(device), (std::vector<std::string>{"LAST_LOADED_ITEM_v_5.aws.plist",
                                                         "LAST_LOADED_ITEM_v_6.aws.plist.broken"}));
}

TEST(SyncDataCache, CuttingTheMergeBaseRemovesBothFilesAndNothingElse) {
    SyncWorld world;
    Device device(world.server);
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    LogCapture log;
    cache.cutLastLoadedVersions(); // no files: nothing to say
    EXPECT_TRUE(log.lines.empty());

    cache.loadSandboxItem();
    cache.setLastLoadedItem(syncRoot({"a"}), true);
    cache.setLastLoadedItem(syncRoot({"b"}), true);
    cache.cutLastLoadedVersions();
    EXPECT_EQ(listing(device), std::vector<std::string>{"SANDBOX_ITEM_v_6.plist"});
    EXPECT_EQ(contents(*cache.loadLastLoadedItem()), "");
}

TEST(SyncDataCache, CuttingTheMergeBaseRemovesOlderVersionsMergeBasesToo) {
    // Only the current version's files were removed, so the next session read an older version's
    // merge base of the session before as its own.
    SyncWorld world;
    Device device(world.server);
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    for (const char* name :
         {"LAST_LOADED_ITEM_v_5.aws", "LAST_LOADED_ITEM_v_5.aws.bak", "LAST_LOADED_ITEM_v_2"})
        ASSERT_FALSE(ZKTreeItemPlistFile::saveToFile(*syncRoot({"old"}), name, device.folder.path()));
    cache.loadSandboxItem();
    cache.cutLastLoadedVersions();
    EXPECT_EQ(listing(device), std::vector<std::string>{"SANDBOX_ITEM_v_6.plist"});
    EXPECT_EQ(contents(*cache.loadLastLoadedItem()), "");
}

TEST(SyncDataCache, TheFirstStoreAfterALoadKeepsTheFileAsReadBesideIt) {
    SyncWorld world;
    Device device(world.server);
    store(device, {"SANDBOX_ITEM_v_6", Stored::Tree, {"a"}});
    const std::string working = device.path("SANDBOX_ITEM_v_6.plist");
    const std::string read = readBytes(working);
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    cache.loadSandboxItem();

    // Without the kept copy the store does not write over the file.
    AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
    EXPECT_TRUE(cache.setSandboxItem(syncRoot({"b"})));
    AtomicFile::failStepForTesting(std::nullopt);
    EXPECT_EQ(readBytes(working), read);
    EXPECT_FALSE(device.has("SANDBOX_ITEM_v_6.plist.previous"));

    EXPECT_FALSE(cache.setSandboxItem(syncRoot({"b"})));
    EXPECT_EQ(readBytes(working + ".previous"), read);
    // Later stores of the same run leave it.
    EXPECT_FALSE(cache.setSandboxItem(syncRoot({"c"})));
    EXPECT_EQ(readBytes(working + ".previous"), read);
    EXPECT_EQ(contents(*cache.loadSandboxItem()), "c");
}

// A 64 GiB sparse working copy made the reader reserve its size: bad_alloc escaped at every start.
TEST(SyncDataCache, AWorkingCopyOverTheLargestSizeIsPutAsideUnread) {
    struct Case {
        const char* name;
        std::int64_t setting; // 0: none
        std::uintmax_t bytes; // 0: a stored tree
    };
    for (const Case& c : {Case{"SparseOverTheDefault", 0, std::uintmax_t(64) << 30}, Case{"OverTheSetting", 64, 0}}) {
        SCOPED_TRACE(c.name);
        SyncWorld world;
        Device device(world.server);
        if (c.setting) device.defaults.setObjectForKey(Value(c.setting), ZKTreeItemNetworkStorage::kLargestFileBytesKey);
        store(device, {"SANDBOX_ITEM_v_6", Stored::Tree, {"a"}});
        if (c.bytes) fs::resize_file(device.path("SANDBOX_ITEM_v_6.plist"), c.bytes);
        const std::uintmax_t size = fs::file_size(device.path("SANDBOX_ITEM_v_6.plist"));

        EXPECT_EQ(contents(*device.engine->syncDataCache().loadSandboxItem()), "");
        EXPECT_EQ(listing(device), (std::vector<std::string>{"SANDBOX_ITEM_v_6.plist", "SANDBOX_ITEM_v_6.plist.broken"}));
        for (const auto& entry : fs::directory_iterator(device.folder.path()))
            if (entry.path().string().find(".broken-") != std::string::npos) {
                EXPECT_EQ(entry.file_size(), size);
            }
    }
}

// A root of storage version 6 whose one list holds `count` references to one empty dictionary:
// a few kilobytes of gzip that would each make an item.
Value::Data listOfOneSharedItem(std::uint32_t count) {
    Value::Data bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    auto bigEndian = [&](std::uint64_t value, int size) {
        for (int i = size - 1; i >= 0; --i)
            bytes.push_back(std::uint8_t(value >> (8 * i)));
    };
    auto text = [&](const std::string& text) {
        bytes.push_back(std::uint8_t(0x50 | text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    std::vector<std::uint64_t> offsets;
    offsets.push_back(bytes.size()); // 0: {2: 1, 3: 4}
    bytes.insert(bytes.end(), {0xD2, 2, 3, 1, 4});
    offsets.push_back(bytes.size()); // 1: [5, 5, ...]
    bytes.insert(bytes.end(), {0xAF, 0x12});
    bigEndian(count, 4);
    bytes.insert(bytes.end(), count, 5);
    offsets.push_back(bytes.size());
    text("children");
    offsets.push_back(bytes.size());
    text("versionNumber");
    offsets.push_back(bytes.size());
    bytes.insert(bytes.end(), {0x10, 6});
    offsets.push_back(bytes.size()); // 5: {}
    bytes.push_back(0xD0);
    const std::uint64_t table = bytes.size();
    for (std::uint64_t offset : offsets)
        bigEndian(offset, 8);
    bytes.insert(bytes.end(), 6, 0);
    bytes.insert(bytes.end(), {8, 1});
    bigEndian(offsets.size(), 8);
    bigEndian(0, 8);
    bigEndian(table, 8);
    return bytes;
}

// The text form lists each item in full: the bound's worth of them is some megabytes.
Value::Data textListOfEmptyItems(std::size_t count) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                       "<key>versionNumber</key><integer>6</integer><key>children</key><array>";
    for (std::size_t i = 0; i < count; ++i)
        text += "<dict/>";
    text += "</array></dict></plist>";
    return Value::Data(text.begin(), text.end());
}

// Within the count, a few bytes a listed item still made an item of some hundred bytes: each item
// now counts against the archive's budget with the values.
TEST(SyncDataCache, AServerCopyListingMoreItemsThanAnyTreeHoldsOrItsBytesAllowIsRefusedBeforeTheyAreMade) {
    SyncWorld world;
    Device device(world.server);
    const std::size_t tooMany = ZKSyncDataCache::kMaxServerCopyItems + 1;
    const struct {
        const char* name;
        Value::Data archive;
        bool read;
    } cases[] = {
        {"Binary", listOfOneSharedItem(3), true},
        {"BinaryOverTheBound", listOfOneSharedItem(std::uint32_t(tooMany)), false},
        {"BinaryPastItsBudget", listOfOneSharedItem(200'000), false},
        {"Text", textListOfEmptyItems(3), true},
        {"TextOverTheBound", textListOfEmptyItems(tooMany), false},
        {"TextPastItsBudget", textListOfEmptyItems(200'000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZKTreeItemPtr tree;
        bool answered = false;
        device.engine->syncDataCache().unarchive(std::make_shared<const Value::Data>(c.archive),
                                                 [&](ZKTreeItemPtr read, std::exception_ptr) {
                                                     tree = std::move(read);
                                                     answered = true;
                                                 });
        world.scheduler.advance(0);
        ASSERT_TRUE(answered);
        EXPECT_EQ(tree != nullptr, c.read);
        if (tree) {
            EXPECT_EQ(tree->childItems().size(), 3u);
        }
    }
}

// A root of a hundred records that all hold one 1 MiB text: stored once, about 1 MiB on disk.
ZKTreeItemPtr recordsSharingOneLongText() {
    std::vector<std::string> ids;
    for (int i = 0; i < 100; ++i)
        ids.push_back("r" + std::to_string(i));
    ZKTreeItemPtr root = syncRoot(ids);
    const std::string text(1 << 20, 't');
    for (const ZKTreeItemPtr& record : root->childItems())
        static_cast<RecordItem&>(*record).setText(text);
    return root;
}

// A server copy or working copy whose records all name one long text was read with a copy of it
// in each record: a hundred times the file, past the bound of sixteen times the file plus 64 MiB
// (a few more records made gigabytes and a bad_alloc at every sync). Both are refused as damaged.
TEST(SyncDataCache, CopiesWhoseRecordsAllNameOneLongTextAreRefused) {
    const EveryRepeatStoredOnce storedOnce;
    SyncWorld world;
    Device device(world.server);
    const ZKTreeItemPtr root = recordsSharingOneLongText();
    const Value::Data server = archive(*root);
    ASSERT_LT(server.size(), std::size_t(2) << 20);
    ZKTreeItemPtr tree = root;
    device.engine->syncDataCache().unarchive(std::make_shared<const Value::Data>(server),
                                             [&](ZKTreeItemPtr read, std::exception_ptr thrown) {
                                                 tree = std::move(read);
                                                 EXPECT_FALSE(thrown);
                                             });
    world.scheduler.advance(0);
    EXPECT_EQ(tree, nullptr);

    ASSERT_FALSE(ZKTreeItemPlistFile::saveToFile(*root, "SANDBOX_ITEM_v_6", device.folder.path()));
    EXPECT_EQ(contents(*device.engine->syncDataCache().loadSandboxItem()), "");
    EXPECT_EQ(listing(device),
              (std::vector<std::string>{"SANDBOX_ITEM_v_6.plist", "SANDBOX_ITEM_v_6.plist.broken"}));
}

} // namespace

namespace {

// A device whose working copy was loaded, and the results of its queued saves.
struct QueuedSaves : testing::Test {
    QueuedSaves() { cache.loadSandboxItem(); }
    ZKSyncDataCache::SaveCompletion completion() {
        return
            [this](const std::optional<ZKError>& error) { results.push_back(error ? error->message : "ok"); };
    }

    SyncWorld world;
    Device device{world.server};
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    std::vector<std::string> results; // "ok" or the error, in the order the completions came
};

} // namespace

TEST_F(QueuedSaves, AQueuedSaveHoldsTheTreeAsHandedOverAndAReadAfterItSeesIt) {
    auto live = syncRoot({"a"});
    cache.saveSandboxItem(live->snapshot(), completion());
    // The live tree goes on changing at once; the write holds it as it was handed over.
    auto added = record("z");
    added->setText("z");
    live->addChild(added);
    cache.waitForWrites();
    EXPECT_EQ(contents(*ZKTreeItemPlistFile::itemWithFileName("SANDBOX_ITEM_v_6", device.folder.path())),
              "a");
    EXPECT_TRUE(results.empty()); // completions come through the main thread
    world.scheduler.runPending();
    EXPECT_EQ(results, std::vector<std::string>{"ok"});

    cache.saveSandboxItem(live->snapshot(), completion());
    cache.saveSandboxItem(syncRoot({"a", "b"})->snapshot(), completion());
    EXPECT_EQ(contents(*cache.loadSandboxItem()), "a,b");
    world.scheduler.runPending();
    EXPECT_EQ(results, (std::vector<std::string>{"ok", "ok", "ok"}));

    // So does a read on the queue: its answer comes after the save's.
    cache.saveSandboxItem(syncRoot({"c"})->snapshot(), completion());
    EXPECT_EQ(contents(*loadOnTheQueue(world, cache)), "c");
    EXPECT_EQ(results.size(), 4u);
}

TEST_F(QueuedSaves, AFailedQueuedSaveReportsItsErrorAndKeepsTheFile) {
    AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
    cache.saveSandboxItem(syncRoot({"a"})->snapshot(), completion());
    cache.waitForWrites();
    AtomicFile::failStepForTesting(std::nullopt);
    world.scheduler.runPending();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NE(results[0], "ok");
    EXPECT_EQ(contents(*cache.loadSandboxItem()), "");
}

namespace {

// The copies beside the working copy, time stamps cut, each "<suffix>:read" when it holds `read`.
std::vector<std::string> keptBeside(const Device& device, const std::string& read) {
    const std::string working = "SANDBOX_ITEM_v_6.plist";
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(device.folder.path())) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(working) || name == working) continue;
        std::string suffix = name.substr(working.size());
        if (suffix.starts_with(".partial-")) suffix = ".partial-";
        kept.push_back(suffix + (readBytes(entry.path().string()) == read ? ":read" : ":other"));
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// A stored item under a key no class reads: the file parses, but that item does not load.
void addStrayItem(const std::string& path) {
    PropertyList::ReadResult read = PropertyList::readFile(path);
    ASSERT_TRUE(read.value);
    Value stray = (*read.value)["children"].array().at(0);
    read.value->mutableDictionary()["stray"] = stray;
    ASSERT_FALSE(PropertyList::writeBinaryFile(path, *read.value));
}

} // namespace

// The first save after a load kept the file as read on the main thread, which waited for that copy
// and for the whole write behind it (about a second at design scale).
TEST(SyncDataCache, TheFirstSaveAfterALoadKeepsTheFileAsReadOnTheQueue) {
    struct Case {
        const char* name;
        bool partial;      // an item of the file did not load
        bool blockedOnce;  // the first save cannot keep the file
        const char* kept;  // where the bytes read end up
    };
    for (const Case& c : {Case{"Whole", false, false, ".previous:read"},
                          Case{"Partial", true, false, ".partial-:read"},
                          Case{"KeepFailsThenSucceeds", false, true, ".previous:read"}}) {
        SCOPED_TRACE(c.name);
        SyncWorld world;
        Device device(world.server);
        ZKSyncDataCache& cache = device.engine->syncDataCache();
        const std::string working = device.path("SANDBOX_ITEM_v_6.plist");
        store(device, {"SANDBOX_ITEM_v_6", Stored::Tree, {"a"}});
        if (c.partial) addStrayItem(working);
        const std::string read = readBytes(working);
        ASSERT_EQ(contents(*cache.loadSandboxItem()), "a");
        std::vector<std::string> results;
        auto completion = [&] {
            return [&](const std::optional<ZKError>& error) { results.push_back(error ? error->message : "ok"); };
        };
        LogCapture log;

        if (c.blockedOnce) {
            // A folder in the kept copy's place: the copy fails, while the write itself would not.
            fs::create_directory(working + ".previous");
            cache.saveSandboxItem(syncRoot({"b"})->snapshot(), completion());
            cache.waitForWrites();
            world.scheduler.runPending();
            ASSERT_EQ(results.size(), 1u);
            EXPECT_NE(results[0], "ok");
            EXPECT_TRUE(cache.lastQueuedWriteFailed());
            EXPECT_EQ(readBytes(working), read);
            fs::remove(working + ".previous");
            results.clear();
        }
        cache.saveSandboxItem(syncRoot({"b"})->snapshot(), completion());
        cache.waitForWrites();
        world.scheduler.runPending();
        EXPECT_EQ(results, std::vector<std::string>{"ok"});
        EXPECT_FALSE(cache.lastQueuedWriteFailed());
        EXPECT_EQ(keptBeside(device, read), std::vector<std::string>{c.kept});
        const bool warned = std::ranges::any_of(
            log.lines, [](const std::string& line) { return line.find("did not load whole") != std::string::npos; });
        EXPECT_EQ(warned, c.partial);

        // Later saves of the same run leave it.
        cache.saveSandboxItem(syncRoot({"c"})->snapshot(), completion());
        EXPECT_EQ(contents(*cache.loadSandboxItem()), "c");
        EXPECT_EQ(keptBeside(device, read), std::vector<std::string>{c.kept});
    }
}

TEST_F(QueuedSaves, TheFirstSaveAfterALoadReturnsWhileTheQueueIsBusy) {
    cache.saveSandboxItem(syncRoot({"a"})->snapshot(), completion());
    const std::string working = device.path("SANDBOX_ITEM_v_6.plist");
    ASSERT_EQ(contents(*cache.loadSandboxItem()), "a");
    const std::string read = readBytes(working);

    // The queue is held until both saves were handed over; a save that waited for it would stall
    // until the fallback let go.
    std::promise<void> handedOver;
    bool heldToTheEnd = false;
    cache.prepare([&, done = handedOver.get_future().share()]() -> std::function<void()> {
        heldToTheEnd = done.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        return nullptr;
    });
    cache.saveSandboxItem(syncRoot({"b"})->snapshot(), completion());
    cache.saveSandboxItem(syncRoot({"c"})->snapshot(), completion());
    EXPECT_FALSE(fs::exists(working + ".previous"));
    handedOver.set_value();

    cache.waitForWrites();
    EXPECT_TRUE(heldToTheEnd);
    world.scheduler.runPending();
    // The newest one is written, once the file as read is kept; every completion comes, in order.
    EXPECT_EQ(results, (std::vector<std::string>{"ok", "ok", "ok"}));
    EXPECT_EQ(readBytes(working + ".previous"), read);
    EXPECT_EQ(contents(*cache.loadSandboxItem()), "c");
}
