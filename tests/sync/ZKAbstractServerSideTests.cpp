#include "tests/sync/SyncFixtures.h"

#include <gtest/gtest.h>

namespace {

// A sync's end as the engine makes it: the numbers handed over are stored.
void storeAtEnd(const ZKSyncProtocol::Block& storeNumbers) {
    if (storeNumbers) storeNumbers();
}

// One device's server side with a recorder of what an exchange reports.
struct Side {
    Side(InMemoryServer& server) : defaults(folder.path() + "/defaults.plist"), side(server, defaults) {}

    // Runs one exchange to its end; uploads `upload` when given, else takes the copy.
    std::int64_t exchange(FakeScheduler& scheduler, std::optional<std::string> upload = std::nullopt) {
        begin(upload);
        scheduler.advance(1);
        return seen;
    }
    void begin(std::optional<std::string> upload) {
        seen = -1;
        side.syncWithLoadCompletionBlock(
            [this, upload](const std::optional<Value::Data>&, std::int64_t state,
                           ZKSyncProtocol::SaveBlock save, ZKSyncProtocol::Block loaded,
                           ZKSyncProtocol::Block) {
                seen = state;
                if (upload)
                    save(Value::Data(upload->begin(), upload->end()), true);
                else
                    loaded();
            },
            [](bool, const ZKSyncProtocol::Block& storeNumbers) { storeNumbers(); }, storeAtEnd, storeAtEnd,
            [this](const ZKError& error) { failure = error; }, false);
    }

    TemporaryFolder folder;
    UserDefaults defaults;
    InMemoryServerSide side;
    std::optional<ZKError> failure;
    std::int64_t seen = -1;
};

Value::Data bytes(const std::string& text) {
    return Value::Data(text.begin(), text.end());
}

TEST(ServerSide, ServerStates) {
    FakeScheduler scheduler;
    InMemoryServer server;
    server.conditionalUploads = false;
    Side a(server), b(server);
    a.side.resetSyncInfo();
    b.side.resetSyncInfo();
    // No copy right after a login.
    EXPECT_EQ(a.exchange(scheduler, "A0"), ZKAbstractServerSide::kNoServerCopy);
    EXPECT_EQ(server.version, 0u); // all ones + 1
    // Unchanged since this device's upload.
    EXPECT_EQ(a.exchange(scheduler), 2);
    // Another device uploaded: another version.
    EXPECT_EQ(b.exchange(scheduler), 0);
    EXPECT_EQ(b.side.lastLoadedVersion(), 0u);
    // Both upload version 1 from version 0; b's lands last. a sees its version with other bytes.
    a.begin("A1");
    b.begin("B1");
    scheduler.advance(1);
    EXPECT_EQ(a.seen, 2);
    EXPECT_EQ(b.seen, 2);
    EXPECT_EQ(server.version, 1u);
    EXPECT_EQ(a.side.lastLoadedVersion(), 1u);
    EXPECT_EQ(a.exchange(scheduler), 1);
    EXPECT_EQ(b.exchange(scheduler), 2);
}

TEST(ServerSide, NumbersLiveInTheDefaultsAsUnsigned64Bit) {
    FakeScheduler scheduler;
    InMemoryServer server;
    Side a(server);
    EXPECT_EQ(a.side.lastLoadedVersion(), 0u); // a fresh installation
    a.side.resetSyncInfo();
    InMemoryServerSide again(server, a.defaults);
    EXPECT_EQ(again.lastLoadedVersion(), ZKAbstractServerSide::kNone);
    EXPECT_EQ(again.lasLoadedServerDataHash(), ZKAbstractServerSide::kNone);
    EXPECT_EQ(a.defaults.objectForKey("versionNumber_zip").kind(), Value::Kind::UInt);
}

TEST(ServerSide, FingerprintCoversEveryByteAndTheLength) {
    EXPECT_EQ(ZKAbstractServerSide::fingerprint(std::nullopt), 0u);
    EXPECT_NE(ZKAbstractServerSide::fingerprint(bytes("abc")),
              ZKAbstractServerSide::fingerprint(bytes("abd")));
    // The first 8 bytes of the digest, plus the length.
    EXPECT_EQ(ZKAbstractServerSide::fingerprint(bytes("")), 0xe3b0c44298fc1c14u);
    EXPECT_EQ(ZKAbstractServerSide::fingerprint(bytes("abc")), 0xba7816bf8f01cfeau + 3);
    EXPECT_EQ(ZKAbstractServerSide::fingerprint(bytes("abc")),
              ZKAbstractServerSide::fingerprint(bytes("abc")));
}

TEST(ServerSide, AFailedUploadOrLoadKeepsTheNumbers) {
    FakeScheduler scheduler;
    InMemoryServer server;
    Side a(server);
    a.side.resetSyncInfo();
    a.exchange(scheduler, "A0");
    server.failUploads = 1;
    a.exchange(scheduler, "A1");
    EXPECT_TRUE(a.failure);
    EXPECT_EQ(a.side.lastLoadedVersion(), 0u);
    server.failLoads = 1;
    EXPECT_EQ(a.exchange(scheduler), -1);
    EXPECT_EQ(a.side.lastLoadedVersion(), 0u);
}

TEST(ServerSide, ACopyThatFailsToDecodeIsFetchedAgain) {
    FakeScheduler scheduler;
    InMemoryServer server;
    Side a(server), b(server);
    a.side.resetSyncInfo();
    b.side.resetSyncInfo();
    b.exchange(scheduler, "B0");
    server.failDecodes = 1;
    EXPECT_EQ(a.exchange(scheduler), -1);
    EXPECT_TRUE(a.failure);
    EXPECT_EQ(a.exchange(scheduler), 0); // not "nothing to load"
    EXPECT_EQ(a.side.lastLoadedVersion(), 0u);
}

// Every lower version once counted as a restored copy and was written over unmerged, though it
// may be another history: then the other device's items were dropped everywhere.
TEST(ServerSide, ACopyBelowOurVersionIsOlderOnlyWhenThisDeviceHeldIt) {
    FakeScheduler scheduler;
    InMemoryServer server;
    server.conditionalUploads = false;
    Side a(server);
    a.side.resetSyncInfo();
    for (const char* copy : {"A0", "A1", "A2"})
        ASSERT_NE(a.exchange(scheduler, copy), -1);
    ASSERT_EQ(server.version, 2u);
    auto serve = [&](const char* copy, std::uint64_t version) {
        server.data = bytes(copy);
        server.version = version;
        ++server.changeMarker;
    };
    const struct {
        const char* copy;
        std::uint64_t version;
        std::int64_t state;
    } cases[] = {
        {"A0", 0, ZKAbstractServerSide::kServerCopyIsOlder}, // our own, put back
        {"A1", 1, ZKAbstractServerSide::kServerCopyIsOlder},
        {"B0", 0, ZKAbstractServerSide::kServerCopyIsBehindUnknown}, // another history's first copy
        {"A1", 0, ZKAbstractServerSide::kServerCopyIsBehindUnknown}, // our bytes under a version we never gave them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy);
        serve(c.copy, c.version);
        a.side.setLastLoadedVersion(2); // the row before took its copy
        EXPECT_EQ(a.exchange(scheduler), c.state);
    }

    // Kept across a restart; a login forgets them.
    InMemoryServerSide restarted(server, a.defaults);
    EXPECT_TRUE(restarted.held(0, ZKAbstractServerSide::fingerprint(bytes("A0"))));
    restarted.resetSyncInfo();
    EXPECT_FALSE(
        InMemoryServerSide(server, a.defaults).held(0, ZKAbstractServerSide::fingerprint(bytes("A0"))));
}

TEST(ServerSide, AnExchangeOfAnEarlierSessionStoresNoNumbers) {
    FakeScheduler scheduler;
    InMemoryServer server;
    server.conditionalUploads = false;
    Side a(server);
    a.side.resetSyncInfo();
    a.side.syncWithLoadCompletionBlock(
        [&](const std::optional<Value::Data>&, std::int64_t, ZKSyncProtocol::SaveBlock save,
            ZKSyncProtocol::Block, ZKSyncProtocol::Block) {
            save(bytes("A0"), true);
            a.side.logOut(); // while the upload is on its way
        },
        [](bool, const ZKSyncProtocol::Block& storeNumbers) { storeNumbers(); }, storeAtEnd, storeAtEnd,
        [](const ZKError&) {}, false);
    scheduler.advance(1);
    EXPECT_EQ(server.version, 0u);
    EXPECT_EQ(a.side.lastLoadedVersion(), ZKAbstractServerSide::kNone);
    EXPECT_EQ(a.side.lasLoadedServerDataHash(), ZKAbstractServerSide::kNone);
}

} // namespace
