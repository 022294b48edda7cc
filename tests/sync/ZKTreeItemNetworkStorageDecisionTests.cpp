/*
 * Runs one whole sync of a simulated device against an in-memory server and checks which way it
 * went: take, merge, upload, ask the user or do nothing. A table row gives the trees on both
 * sides, the merge base and the numbers the device remembers; these are stored before the device
 * starts, because the start loads them. Virtual time then drives the sync, and the trees, files,
 * delegate calls and uploads are compared as plain text. A separate test covers a server copy of
 * another storage version.
 */
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "tests/sync/SyncFixtures.h"

#include <gtest/gtest.h>

namespace {

// None leaves the server's data unset, while Empty is a copy that exists with zero bytes.
// Unparsable is two stray bytes and Truncated the first half of a valid archive.
enum class Copy { None, Tree, Unparsable, Empty, Truncated };

// One table row, filled by position, so a new field shifts the values after it in the rows below.
// An empty backupIds means that no backup is made.
struct DecisionCase {
    const char* name;
    bool didSyncAfterLastLogin;
    Copy server;
    int serverState; // 0, 1 or 2, arranged through this device's numbers
    std::vector<std::string> serverIds, localIds, baseIds, backupIds;
    bool loadedPreviousVersion;
    int promptAnswer; // -1: no prompt expected
    // Expected: the live tree, the server's tree, the merge base, what the delegate heard, uploads.
    std::string local, onServer, mergeBase, heard;
    int uploads;
};

std::string serverContents(const InMemoryServer& server) {
    if (!server.data) return "<none>";
    auto tree = ZKTreeItemDictionary::itemWithData(*server.data);
    return tree ? contents(*tree) : "<unparsable>";
}

// Reads the file itself, not the engine's memory, so a store that never reached the disk shows
// here. The name goes without its .plist ending.
std::string fileContents(const Device& device, const std::string& name) {
    auto item = ZKTreeItemPlistFile::itemWithFileName(name, device.folder.path());
    return item ? contents(*item) : "<none>";
}

class Decision : public testing::TestWithParam<DecisionCase> {};

TEST_P(Decision, OutcomeServerAndDelegate) {
    const DecisionCase& c = GetParam();
    SyncWorld world;
    Device device(world.server);
    device.serverSide->setLoggedIn("a@b.cd");
    device.serverSide->setLoadedPreviousVersion(c.loadedPreviousVersion);
    ZKSyncDataCache& cache = device.engine->syncDataCache();
    cache.setSandboxItem(syncRoot(c.localIds));
    // The backup is stored first as the merge base; the next store, called with true, keeps it
    // aside. With backup "a", base "a,l" and server "a,s", a merge against the backup sees "l" as
    // added here, while one against the base would read it as deleted on the server.
    if (!c.backupIds.empty()) cache.setLastLoadedItem(syncRoot(c.backupIds), false);
    cache.setLastLoadedItem(syncRoot(c.baseIds), !c.backupIds.empty());
    device.engine->setDidSyncAfterLastLogin(c.didSyncAfterLastLogin);

    if (c.server == Copy::Tree) world.server.data = archive(*syncRoot(c.serverIds));
    if (c.server == Copy::Unparsable) world.server.data = Value::Data{'n', 'o'};
    if (c.server == Copy::Empty) world.server.data = Value::Data{};
    if (c.server == Copy::Truncated) {
        world.server.data = archive(*syncRoot(c.serverIds));
        world.server.data->resize(world.server.data->size() / 2);
    }
    world.server.version = c.server == Copy::None ? ZKAbstractServerSide::kNone : 7;
    // Taken after the data is in place, since it must match these exact bytes. For Copy::None it
    // is the fingerprint of the unset data, which LostServerCopyWithNumbersForItUploads needs.
    const std::uint64_t fingerprint = ZKAbstractServerSide::fingerprint(world.server.data);
    // State 0 remembers version 3 against the server's 7: a new version. State 1 remembers the
    // right version but a fingerprint that is off by one: same version, other bytes. State 2
    // remembers both correctly: an unchanged copy.
    device.serverSide->setLastLoadedVersion(c.serverState == 0 ? 3 : world.server.version);
    device.serverSide->setLasLoadedServerDataHash(c.serverState == 2 ? fingerprint : fingerprint + 1);
    device.start();
    // take() also empties the record, so the later check sees only what the sync reported.
    EXPECT_EQ(device.delegate.take(), "update");

    device.engine->synchronize(); // one sync with the request of start()
    world.scheduler.advance(1);
    if (c.promptAnswer >= 0) {
        ASSERT_EQ(world.alerts.pendingCount(), 1u);
        EXPECT_EQ(world.alerts.shown().back().buttons,
                  (std::vector<std::string>{"Sync using Server Data", "Sync using Local Data", "Logout"}));
        // The answer is an index into the buttons above: 0 takes the server's data, 1 uploads the
        // local tree, 2 logs out. The sync goes on only after it, hence the second advance.
        world.alerts.answer(c.promptAnswer);
        world.scheduler.advance(1);
    }
    EXPECT_EQ(world.alerts.shown().size(), c.promptAnswer >= 0 ? 1u : 0u);
    EXPECT_EQ(contents(*device.delegate.root), c.local);
    EXPECT_EQ(serverContents(world.server), c.onServer);
    EXPECT_EQ(fileContents(device, "LAST_LOADED_ITEM_v_6.aws"), c.mergeBase);
    EXPECT_EQ(device.delegate.take(), c.heard);
    EXPECT_EQ(world.server.uploadCount, c.uploads);
    EXPECT_EQ(device.engine->state(), 0);
    // The working copy holds the live tree once the sync ended.
    EXPECT_EQ(fileContents(device, "SANDBOX_ITEM_v_6"), c.local);
}

// In the first row the server went from "a" to "a,s" and the device from "a" to "a,l", so the
// merge gives "a,l,s", which goes up once and becomes the merge base. The lambda makes each row's
// name the test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Decision,
    // clang-format off
    testing::Values(
        // After the first sync: by the server state and the local changes since the merge base.
        DecisionCase{"NewVersionLocalChanges", true, Copy::Tree, 0, {"a", "s"}, {"a", "l"}, {"a"}, {}, false, -1, "a,l,s", "a,l,s", "a,l,s", "start,update,finish", 1},
        DecisionCase{"NewVersionNoLocalChanges", true, Copy::Tree, 0, {"a", "s"}, {"a"}, {"a"}, {}, false, -1, "a,s", "a,s", "a,s", "start,finish,update", 0},
        DecisionCase{"SameVersionOtherBytesMergesAgainstTheBackup", true, Copy::Tree, 1, {"a", "s"}, {"a", "l"}, {"a", "l"}, {"a"}, false, -1, "a,l,s", "a,l,s", "a,l,s", "start,update,finish", 1},
        DecisionCase{"UnchangedServerLocalChanges", true, Copy::Tree, 2, {"a"}, {"a", "l"}, {"a"}, {}, false, -1, "a,l", "a,l", "a,l", "start,finish", 1},
        DecisionCase{"Nothing", true, Copy::Tree, 2, {"a"}, {"a"}, {"a"}, {}, false, -1, "a", "a", "a", "start,finish", 0},
        DecisionCase{"CopyFromAnOlderName", true, Copy::Tree, 2, {"a"}, {"a"}, {"a"}, {}, true, -1, "a", "a", "a", "start,finish", 1},
        DecisionCase{"NewVersionUnparsableLocalChanges", true, Copy::Unparsable, 0, {}, {"a", "l"}, {"a"}, {}, false, -1, "a,l", "a,l", "", "start,finish", 1},
        DecisionCase{"NewVersionTruncatedLocalChanges", true, Copy::Truncated, 0, {"a", "s"}, {"a", "l"}, {"a"}, {}, false, -1, "a,l", "a,l", "", "start,finish", 1},
        // Without a backup nothing tells what the other tree deleted: both are kept whole.
        DecisionCase{"SameVersionOtherBytesWithoutBackupKeepsBoth", true, Copy::Tree, 1, {"s"}, {"a", "l"}, {"a", "l"}, {}, false, -1, "a,l,s", "a,l,s", "a,l,s", "start,update,finish", 1},
        DecisionCase{"SameVersionTruncatedMergesNothing", true, Copy::Truncated, 1, {"a", "s"}, {"a", "l"}, {"a", "l"}, {"a"}, false, -1, "a,l", "a,l", "", "start,finish", 1},
        DecisionCase{"NewVersionEmptyLocalChanges", true, Copy::Empty, 0, {}, {"a", "l"}, {"a"}, {}, false, -1, "a,l", "a,l", "", "start,finish", 1},
        // No copy at all (a store that lost it): this device's tree goes up, even unchanged and
        // with the numbers an earlier version stored for the missing copy.
        DecisionCase{"LostServerCopyUploads", true, Copy::None, 0, {}, {"a"}, {"a"}, {}, false, -1, "a", "a", "a", "start,finish", 1},
        DecisionCase{"LostServerCopyWithNumbersForItUploads", true, Copy::None, 2, {}, {"a"}, {"a"}, {}, false, -1, "a", "a", "a", "start,finish", 1},
        // The first sync after a login chooses.
        DecisionCase{"EmptyDeviceTakes", false, Copy::Tree, 0, {"s"}, {}, {}, {}, false, -1, "s", "s", "s", "start,finish,update", 0},
        DecisionCase{"NoServerCopyUploads", false, Copy::None, 1, {}, {"l"}, {}, {}, false, -1, "l", "l", "l", "start,finish", 1},
        DecisionCase{"UnparsableServerCopyUploads", false, Copy::Unparsable, 0, {}, {"l"}, {}, {}, false, -1, "l", "l", "l", "start,finish", 1},
        DecisionCase{"TruncatedServerCopyUploads", false, Copy::Truncated, 0, {"s"}, {"l"}, {}, {}, false, -1, "l", "l", "l", "start,finish", 1},
        DecisionCase{"EqualTreesTakeWithoutAsking", false, Copy::Tree, 0, {"l"}, {"l"}, {}, {}, false, -1, "l", "l", "l", "start,finish,update", 0},
        DecisionCase{"PromptServerData", false, Copy::Tree, 0, {"s"}, {"l"}, {}, {}, false, 0, "s", "s", "s", "start,finish,update", 0},
        DecisionCase{"PromptLocalData", false, Copy::Tree, 0, {"s"}, {"l"}, {}, {}, false, 1, "l", "l", "l", "start,finish", 1},
        DecisionCase{"PromptLogout", false, Copy::Tree, 0, {"s"}, {"l"}, {}, {}, false, 2, "l", "s", "<none>", "start,fail,signout", 0}),
    // clang-format on
    [](const auto& info) { return std::string(info.param.name); });

// A server copy of another storage version is overwritten only while merge-base files without the
// server side's suffix exist beside the working copies of versions 6 and 5.
TEST(Decision, VersionGate) {
    for (const char* mergeBase : {"LAST_LOADED_ITEM_v_5", "LAST_LOADED_ITEM_v_5.aws"}) {
        SCOPED_TRACE(mergeBase);
        SyncWorld world;
        Device device(world.server);
        device.serverSide->setLoggedIn("a@b.cd");
        ZKTreeItemPlistFile::saveToFile(*syncRoot({"l"}), "SANDBOX_ITEM_v_6", device.folder.path());
        ZKTreeItemPlistFile::saveToFile(*syncRoot({"old"}), "SANDBOX_ITEM_v_5", device.folder.path());
        ZKTreeItemPlistFile::saveToFile(*syncRoot({"l"}), mergeBase, device.folder.path());
        // This merge base equals the live tree, so there is no local change to send, and an upload
        // can come only from the version gate.
        device.engine->syncDataCache().setLastLoadedItem(syncRoot({"l"}), false);
        world.server.data = archive(*syncRoot({"s"}, 5));
        world.server.version = 7;
        // Version and fingerprint both match the server's copy, so it counts as unchanged, like
        // state 2 in the table.
        device.serverSide->setLastLoadedVersion(7);
        device.serverSide->setLasLoadedServerDataHash(ZKAbstractServerSide::fingerprint(world.server.data));
        device.start();
        world.scheduler.advance(1);
        // With the plain name one upload replaces the server's "s" by the local "l"; with the .aws
        // name nothing goes up and "s" stays.
        const bool fires = std::string(mergeBase).find(".aws") == std::string::npos;
        EXPECT_EQ(world.server.uploadCount, fires ? 1 : 0);
        EXPECT_EQ(serverContents(world.server), fires ? "l" : "s");
    }
}

} // namespace
