#include "tests/services/NewsCenterFixture.h"
#include "tests/support/FileBytes.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PropertyList.h"
#include "tests/peers/SilentListener.h"
#include "tests/support/HandMadePropertyList.h"

#include <filesystem>

namespace {

using json = nlohmann::json;
constexpr double kHour = 3600;

// Two items, the newer one's badge due for a day.
std::string goodFeed(const NewsWorld& world) {
    return json{{"ts", {{"NOW()", "2023-11-14 23:00:00"}}},
                {"newsIDs", {"a", "b"}},
                {"news", {newsObject(world, "a", -kHour, {{"badgeDueDate", world.at(24 * kHour)}}),
                          newsObject(world, "b", -2 * kHour)}}}
        .dump();
}

std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

TEST(NewsFetchTest, AHostileReplyFailsTheFetchAndLeavesListAndCacheAsTheyWere) {
    const struct {
        const char* name;
        ScriptedHttpsPeer::Answer answer;
        bool otherHost = false;
    } cases[] = {
        {"not JSON", {200, "<html><script>alert(1)</script></html>"}},
        {"truncated", {200, R"j({"newsIDs": ["a"], "news": [{"newsId": )j"}},
        {"an array", {200, R"j([{"newsIDs": []}])j"}},
        {"bad UTF-8", {200, "{\"newsIDs\": [\"a\xC0\xAF\"]}"}},
        {"100,000 brackets", {200, "{\"news\": " + nested(100000) + "}"}},
        {"3 MiB as 200", {200, "{\"x\": \"" + std::string(3 << 20, 'x') + "\"}"}},
        {"3 MiB as 404", {404, "{\"x\": \"" + std::string(3 << 20, 'x') + "\"}"}},
        // A gateway's error in JSON holds no "newsIDs": taken as a reply, it would empty the list.
        {"an error status with a JSON body", {503, R"j({"message": "Service Unavailable"})j"}},
        {"404 as an empty object", {404, "{}"}},
        {"ts as text", {200, R"j({"ts": "now", "newsIDs": []})j"}},
        {"NOW() as a number", {200, R"j({"ts": {"NOW()": 1}, "newsIDs": []})j"}},
        {"newsIDs as an object", {200, R"j({"newsIDs": {"a": 1}})j"}},
        {"news as text", {200, R"j({"newsIDs": [], "news": "none"})j"}},
        {"another host's certificate", {200, R"j({"newsIDs": []})j"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewsCenterFixture f;
        f.start({200, goodFeed(f)});
        ASSERT_EQ(f.list(), "a* b*");
        const std::string cached = readBytes(f.cachePath());
        ASSERT_FALSE(cached.empty());

        // A restart past the gate asks the (hostile) service again, from the cache.
        f.scheduler.advance(ZKNewsCenter::kUpdateInterval + 1);
        f.ports.events.clear();
        ScriptedHttpsPeer otherHost(f.authority, "DNS:other.invalid");
        f.start(c.otherHost ? otherHost.host() : f.peer.host(), c.answer);

        EXPECT_EQ(f.list(), "a* b*");
        EXPECT_EQ(readBytes(f.cachePath()), cached);
        // The badge comes from the cache at start-up and is recomputed after the failure.
        EXPECT_EQ(f.ports.events, (std::vector<std::string>{"badge:on", "failed", "badge:on"}));
    }
}

TEST(NewsFetchTest, RequestsCarryTheLastServerTimeOnlyOnceKnownWithEveryValueEncoded) {
    NewsCenterFixture f;
    f.start({200, json{{"ts", {{"NOW()", "2023-11-14 23:00:00&pro=0"}}}}.dump()});
    f.fetch({200, R"j({"ts": {"NOW()": "2023-11-15 11:00:01"}})j"});
    f.fetch({200, "{}"});
    EXPECT_EQ(f.peer.targets(),
              (std::vector<std::string>{
                  "/news/news.php?st=news0tkn1&bid=com.ombrelyn.kettledesk&pro=1",
                  "/news/news.php?st=news0tkn1&ts=2023-11-14%2023%3A00%3A00%26pro%3D0&bid=com.ombrelyn.kettledesk&pro=1",
                  "/news/news.php?st=news0tkn1&ts=2023-11-15%2011%3A00%3A01&bid=com.ombrelyn.kettledesk&pro=1"}));
}

// The server's time goes back in every later request's address: one reply with a time of 100 KB
// made each request far longer than a web server's front end takes, so no reply could ever bring
// a shorter time again. A cache that already holds such a time must not bring it back either.
TEST(NewsFetchTest, AnOverlongServerTimeIsNeverSentBack) {
    const std::string overlong(100000, 'x');
    NewsCenterFixture f;
    f.start({200, json{{"ts", {{"NOW()", overlong}}}, {"newsIDs", json::array()}}.dump()});
    f.fetch({200, "{}"});

    Value::Dictionary stamp;
    stamp["NOW()"] = overlong;
    Value::Dictionary cache;
    cache["ts"] = std::move(stamp);
    ASSERT_FALSE(PropertyList::writeBinaryFile(f.cachePath(), Value(std::move(cache))));
    f.scheduler.advance(ZKNewsCenter::kUpdateInterval + 1);
    f.start({200, "{}"});

    // The peer, like most servers, answers an address of more than 8 KiB with 414 unseen.
    const std::string withoutTime = "/news/news.php?st=news0tkn1&bid=com.ombrelyn.kettledesk&pro=1";
    EXPECT_EQ(f.peer.targets(), (std::vector<std::string>{withoutTime, withoutTime, withoutTime}));
}

TEST(NewsFetchTest, WithoutSettingsOrInternetNothingIsSentAndTheGateStillHolds) {
    NewsCenterFixture f;
    for (const std::string host : {"", "127.0.0.1/evil?x=", "user@127.0.0.1"}) {
        SCOPED_TRACE(host);
        f.standard.removeObjectForKey("LAST_UPDATE_KEY");
        f.start(host);
        EXPECT_EQ(f.ports.events.back(), "failed");
    }
    f.standard.removeObjectForKey("LAST_UPDATE_KEY");
    f.reachability.reachable = false;
    f.start(f.peer.host());
    EXPECT_EQ(f.center->lastUpdateMoment(), f.scheduler.now());
    EXPECT_TRUE(f.peer.targets().empty());
}

// The manager's end (the application's quit) waited for a silent service's time-outs, so the
// quitting process held its single-instance channel and a new start could not hand over.
TEST(NewsFetchTest, ClosingTheManagerEndsTheRequestASilentServiceHolds) {
    NewsWorld world;
    FakeReachabilityMonitor reachability;
    SilentListener service;
    ZKServicesSettings settings;
    settings.newsHost = service.host();
    settings.newsToken = "t";
    auto manager = std::make_unique<ZKNewsCenterNetwokManager>(settings);
    std::optional<ZKError> error;
    manager->checkUpdatesWithlastDate(std::nullopt, "b", true,
                                      [&error](std::optional<Value>, std::optional<ZKError> e) { error = e; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (service.accepted() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(service.accepted(), 1u);
    manager.reset();
    world.scheduler.runPending();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "The request was cancelled.");
}

TEST(NewsFetchTest, TheCacheSurvivesFailedWritesUnreadableFilesAndRestarts) {
    NewsCenterFixture f;
    f.start({200, goodFeed(f)});
    const std::string cached = readBytes(f.cachePath());

    // Every failing step before the rename keeps the old cache whole.
    for (AtomicFile::Step step : {AtomicFile::Step::Open, AtomicFile::Step::Write, AtomicFile::Step::Sync,
                                  AtomicFile::Step::Rename}) {
        SCOPED_TRACE(int(step));
        AtomicFile::failStepForTesting(step);
        f.center->data()->newsAtIndex(0)->setIsNew(true);
        f.center->markAsReadNewsAtIndex(0);
        f.center->waitForSaves();
        AtomicFile::failStepForTesting(std::nullopt);
        EXPECT_EQ(readBytes(f.cachePath()), cached);
    }

    // Once a write goes through, a restart gives the same list and read flags.
    f.center->markAsReadNewsAtIndex(1);
    f.center->waitForSaves();
    f.start();
    EXPECT_EQ(f.list(), "a b");

    // An unreadable cache loads as no cache and is kept aside, byte for byte.
    writeBytes(f.cachePath(), "bplist00 damaged");
    f.start();
    EXPECT_EQ(f.list(), "");
    EXPECT_FALSE(std::filesystem::exists(f.cachePath()));
    EXPECT_EQ(readBytes(f.cachePath() + ".unreadable"), "bplist00 damaged");
}

// A cache naming one 1 MiB text under a hundred keys was read as a hundred copies, past the bound
// of sixteen times the file plus 64 MiB, and one listing an empty news 400,000 times (a byte each)
// made as many items; each is kept aside unread like any damaged cache.
TEST(NewsFetchTest, ACacheNamingOneValueManyTimesIsKeptAsideUnread) {
    const std::string oneNewsListed =
        handMade({"\xD1\x01\x02", "\x54news",
                  "\xAF\x12" + bigEndian(400'000, 4) + std::string(400'000, '\x03'), "\xD0"});
    for (const std::string& hostile :
         {keysReferringToOneObject(100, longObject(0x50, 1 << 20)), oneNewsListed}) {
        NewsCenterFixture f;
        writeBytes(f.cachePath(), hostile);
        f.start();
        EXPECT_EQ(f.list(), "");
        EXPECT_TRUE(readBytes(f.cachePath() + ".unreadable") == hostile); // unprinted: megabytes
    }
}
