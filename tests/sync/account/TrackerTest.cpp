#include "platform/foundation/UserDefaults.h"
#include "sync/ZKUserTracker.h"
#include "tests/sync/account/AccountFixture.h"

namespace {

using Answer = FakeAccountService::Answer;
const char* const kReport = "/aws/account/trackm.php";
constexpr double kDay = 86400;

class TrackerTest : public AccountTest {
  protected:
    TrackerTest() : defaultsPath(folder.path() + "/defaults.plist") { restart(); }
    ~TrackerTest() override { settle(); }

    // A new run of the app: a new tracker on the same defaults file.
    void restart() {
        if (tracker) settle();
        tracker.reset();
        defaults = std::make_unique<UserDefaults>(defaultsPath);
        tracker = std::make_unique<ZKUserTracker>(*defaults);
        tracker->setServer({service.host(), service.tokens().account, authorityFile, 5});
    }
    // Waits until no report is in flight.
    void settle() {
        EXPECT_TRUE(loop.runUntil([&] { return !tracker->performingRequest(); }));
    }
    std::size_t queued() const { return defaults->arrayForKey("sendqueue").value_or(Value::Array{}).size(); }
    std::size_t remembered() const {
        return defaults->arrayForKey("urlhistory").value_or(Value::Array{}).size();
    }

    std::string defaultsPath;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<ZKUserTracker> tracker;
};

TEST(ZKUserTrackerReplyTest, OnlyAReplyEndingInProcessedCounts) {
    const std::vector<std::pair<std::string, bool>> replies = {
        {"Processed", true},           {"x<br>Processed", true},
        {"a<br>b<br>Processed", true}, {"Processed<br>", false},
        {"processed", false},          {"Processed ", false},
        {"Processed<br>done", false},  {"", false},
    };
    for (const auto& [reply, processed] : replies)
        EXPECT_EQ(ZKUserTracker::isProcessedReply(reply), processed) << reply;
}

TEST_F(TrackerTest, AnUnprocessedReportStaysQueuedAcrossARestartUntilProcessed) {
    service.setAnswer(kReport, Answer::text("Processed<br>"));
    tracker->trackDeviceToken("\x01\x02");
    settle();
    EXPECT_EQ(queued(), 1u);
    EXPECT_EQ(remembered(), 0u);

    restart();
    service.setAnswer(kReport, Answer::text("ok<br>Processed"));
    service.clearLines();
    tracker->performRequestsFromQueue();
    settle();
    EXPECT_EQ(service.lines().size(), 1u);
    EXPECT_EQ(service.lines()[0].field("tkn"), "0102");
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(remembered(), 1u);
}

// An entry of a damaged defaults file that was no address stayed first in the queue, failed each
// time and held every later report back for good.
TEST_F(TrackerTest, EntriesThatAreNoAddressLeaveTheQueue) {
    defaults->setObjectForKey(Value(Value::Array{Value(42.0), Value(""), Value(Value::Array{})}),
                              "sendqueue");
    tracker->trackDeviceToken("\x01\x02");
    settle();
    ASSERT_EQ(service.lines().size(), 1u);
    EXPECT_EQ(service.lines()[0].field("tkn"), "0102");
    EXPECT_EQ(queued(), 0u);
}

// Reports queued for a host that never answered held every later one back once the installation
// named another host, the user's sign-up too.
TEST_F(TrackerTest, ReportsForAnotherHostLeaveTheQueue) {
    tracker->setServer({"127.0.0.1:1", service.tokens().account, authorityFile, 5});
    tracker->trackDeviceToken("\x01\x02");
    settle();
    EXPECT_EQ(queued(), 1u);

    restart();
    tracker->subscribeUserWithNameAndEmail("", "a@x.org");
    settle();
    ASSERT_EQ(service.lines().size(), 1u);
    EXPECT_EQ(service.lines()[0].field("sbsc"), "yes");
    EXPECT_EQ(queued(), 0u);
}

TEST_F(TrackerTest, AReportIsNotQueuedTwice) {
    tracker->trackDeviceToken("\x0a\x0b");
    settle();
    tracker->trackDeviceToken("\x0a\x0b");
    settle();
    EXPECT_EQ(service.lines().size(), 1u);
    tracker->trackDeviceToken("\x0a\x0c");
    settle();
    EXPECT_EQ(service.lines().size(), 2u);
}

TEST_F(TrackerTest, LastUsedIsReportedAtMostEveryThreeDays) {
    tracker->trackPublicInfo();
    settle();
    EXPECT_EQ(service.paths(), std::vector<std::string>{kReport});
    loop.advance(2 * kDay);
    tracker->trackPublicInfo();
    settle();
    EXPECT_EQ(service.paths().size(), 1u);

    loop.advance(2 * kDay);
    tracker->trackPublicInfo();
    settle();
    EXPECT_EQ(service.paths(), (std::vector<std::string>{kReport, "/aws/account/tracklu.php"}));
    tracker->trackPublicInfo();
    settle();
    EXPECT_EQ(service.paths().size(), 2u);
}

// The clock was set back after the last report: its moment, now in the future, held "last used"
// back until the clock passed it again.
TEST_F(TrackerTest, ALastReportAfterNowCountsAsExpired) {
    tracker->trackPublicInfo();
    settle();
    defaults->setObjectForKey(Value::date(loop.now() + 30 * kDay), "luRequestDate");
    tracker->trackPublicInfo();
    settle();
    EXPECT_EQ(service.paths(), (std::vector<std::string>{kReport, "/aws/account/tracklu.php"}));
}

TEST_F(TrackerTest, TwoTriggersSendOneRequestAtATime) {
    service.script(kReport, Answer::delayed(0.3, "Processed"));
    tracker->subscribeUserWithNameAndEmail("", "a@x.org");
    tracker->unsubscribe();
    EXPECT_EQ(queued(), 2u);
    EXPECT_TRUE(loop.runUntil([&] { return queued() == 0; }));
    settle();
    auto lines = service.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].field("sbsc"), "yes");
    EXPECT_EQ(lines[0].field("name"), ""); // an empty name is left out
    EXPECT_EQ(lines[1].field("sbsc"), "no");
    EXPECT_EQ(service.mostConcurrentRequests(), 1);
}

TEST_F(TrackerTest, ASignUpWithoutEmailQueuesNothing) {
    tracker->subscribeUserWithNameAndEmail("Name", "");
    EXPECT_EQ(queued(), 0u);
}

} // namespace
