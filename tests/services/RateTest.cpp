#include "services/ZKRate.h"

#include "platform/foundation/UserDefaults.h"

#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/FileReplacements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

constexpr double kDay = 86400;

// A prompt window whose user presses the scripted button ("rate", "dismiss" or "close").
struct ScriptedPrompt : ZKRatePromptPort {
    std::string press = "dismiss";
    int shown = 0;
    std::optional<bool> offerWhileUp; // what an offer made while the prompt is up answered
    void runRatePrompt(ZKRate& rate) override {
        ++shown;
        offerWhileUp = rate.offerToRateAtPoint(0);
        if (press == "rate") rate.rightButtonSelector();
        if (press == "dismiss") rate.leftButtonSelector();
    }
};

struct RateWorld {
    TemporaryHome home;
    FakeScheduler scheduler;
    UserDefaults defaults{home.path() + "/defaults.plist"};
    FakeUrlOpener opener;
    FakeReachabilityMonitor reachability;
    ScriptedPrompt prompt;
    std::unique_ptr<ZKRate> rate;

    // As the application configures it at launch.
    void launch(const std::string& version, const std::string& storeId = "trellune") {
        rate = std::make_unique<ZKRate>(ZKRate::Environment{&defaults, "Trellune", version, [] { return 0u; }, &prompt});
        rate->setAskForNewVersions(true);
        rate->setDaysUntilPrompt(1);
        rate->setRemindPeriod(18);
        rate->setPointsCount(1);
        rate->setAppStoreID(storeId);
    }
    // "WA WR AppVer FSD-age-in-seconds"
    std::string state() const {
        return std::string(defaults.boolForKey("WA") ? "asked" : "-") + " " + (defaults.boolForKey("WR") ? "rated" : "-") +
               " " + defaults.stringForKey("AppVer").value_or("none") + " " +
               std::to_string(std::int64_t(scheduler.now() - defaults.doubleForKey("FSD")));
    }
};

} // namespace

TEST(RateTest, PromptsAfterADayThenEveryRemindPeriodUntilRatedAndAgainForANewVersion) {
    RateWorld w;
    w.launch("2.5");
    EXPECT_EQ(w.state(), "- - none 0");
    const struct {
        const char* name;
        double wait;
        const char* press;
        bool shown;
        const char* state; // after the offer
    } steps[] = {
        {"the same day", 3600, "dismiss", false, "- - 2.5 3600"},
        {"one day exactly", kDay - 3600, "dismiss", false, "- - 2.5 86400"},
        {"one second more", 1, "dismiss", true, "asked - 2.5 0"},
        {"a day after a prompt", kDay + 1, "dismiss", false, "asked - 2.5 86401"},
        {"the remind period exactly", 17 * kDay - 1, "dismiss", false, "asked - 2.5 1555200"},
        {"past the remind period", 1, "rate", true, "asked rated 2.5 0"},
        {"rated, same version", 40 * kDay, "dismiss", false, "asked rated 2.5 3456000"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        w.scheduler.advance(step.wait);
        w.prompt.press = step.press;
        const int before = w.prompt.shown;
        EXPECT_EQ(w.rate->offerToRateAtPoint(0), step.shown);
        EXPECT_EQ(w.prompt.shown - before, step.shown ? 1 : 0);
        EXPECT_EQ(w.state(), step.state);
    }
    EXPECT_EQ(w.opener.opened, std::vector<std::string>{"appstream://trellune"});
    EXPECT_EQ(w.prompt.offerWhileUp, false);

    // A new version restarts the waiting period at launch and clears the cycle at the first offer.
    w.launch("2.6");
    EXPECT_EQ(w.state(), "asked rated 2.5 0");
    w.scheduler.advance(60);
    EXPECT_FALSE(w.rate->offerToRateAtPoint(0));
    EXPECT_EQ(w.state(), "- - 2.6 0");
    w.scheduler.advance(kDay + 1);
    EXPECT_TRUE(w.rate->offerToRateAtPoint(0));
}

// A prompt shown while the clock ran a year ahead left its start in the future: once the clock was
// put right, no prompt came for a year and more.
TEST(RateTest, AStartInTheFutureAfterTheClockWasSetBackBeginsTheWaitingAgain) {
    RateWorld w;
    w.launch("2.5");
    w.defaults.setDoubleForKey(w.scheduler.now() + 365 * kDay, "FSD");
    w.defaults.setBoolForKey(true, "WA");
    w.scheduler.advance(60);
    EXPECT_FALSE(w.rate->offerToRateAtPoint(0));
    EXPECT_EQ(w.state(), "asked - 2.5 0");
    w.scheduler.advance(18 * kDay + 1);
    EXPECT_TRUE(w.rate->offerToRateAtPoint(0));
}

TEST(RateTest, OffersThatCannotPromptWriteOnlyWhatTheyMust) {
    RateWorld w;
    w.launch("2.5", "");
    w.scheduler.advance(2 * kDay);

    // Another point: nothing written.
    EXPECT_FALSE(w.rate->offerToRateAtPoint(1));
    EXPECT_EQ(w.state(), "- - none 172800");

    // Offline: the cycle's writes, but the waiting period stays.
    w.reachability.reachable = false;
    EXPECT_FALSE(w.rate->offerToRateAtPoint(0));
    EXPECT_EQ(w.state(), "- - 2.5 172800");

    // Without a store id the rate button opens nothing and the user has not rated.
    w.reachability.reachable = true;
    w.prompt.press = "rate";
    EXPECT_TRUE(w.rate->offerToRateAtPoint(0));
    EXPECT_TRUE(w.opener.opened.empty());
    EXPECT_EQ(w.state(), "asked - 2.5 0");

    // Rated without a version: nothing written at all.
    w.defaults.setBoolForKey(true, "WR");
    w.defaults.removeObjectForKey("AppVer");
    w.scheduler.advance(30 * kDay);
    EXPECT_FALSE(w.rate->offerToRateAtPoint(0));
    EXPECT_EQ(w.state(), "asked rated none 2592000");
}

// The offer comes at the end of every work interval and saved its keys one by one, each save
// flushing the defaults file and its folder: three saves, and two more after a prompt.
TEST(RateTest, AnOfferSavesTheDefaultsOnceBeforeAndOnceAfterAPrompt) {
    RateWorld w;
    w.launch("2.5");
    w.scheduler.advance(3600);
    EXPECT_FALSE(w.rate->offerToRateAtPoint(0)); // the first also draws the point, once
    FileReplacements saves(w.defaults.path());
    w.scheduler.advance(3600);
    EXPECT_FALSE(w.rate->offerToRateAtPoint(0));
    EXPECT_EQ(saves.take(), 1);
    w.scheduler.advance(kDay);
    EXPECT_TRUE(w.rate->offerToRateAtPoint(0));
    EXPECT_EQ(saves.take(), 2);
    EXPECT_EQ(w.state(), "asked - 2.5 0");
}

TEST(RateTest, PointsAreDrawnWithinTheCountAndKeptUntilTheCountChanges) {
    RateWorld w;
    std::uint32_t draw = 0xFFFFFFFFu;
    ZKRate rate(ZKRate::Environment{&w.defaults, "Trellune", "2.5", [&] { return draw; }, &w.prompt});
    const struct {
        std::int64_t count;
        std::uint32_t draw;
        std::int64_t point;
    } cases[] = {{4, 0xFFFFFFFFu, 3}, {4, 0x80000000u, 3}, {5, 0x80000000u, 2}, {0, 0xFFFFFFFFu, 0},
                 {-3, 0xFFFFFFFFu, 0}, {1, 0xFFFFFFFFu, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        draw = c.draw;
        rate.setPointsCount(c.count);
        EXPECT_EQ(rate.usedPoint(), c.point);
        draw = 0;
        rate.setPointsCount(c.count);
        EXPECT_EQ(rate.usedPoint(), c.point);
    }
    EXPECT_EQ(rate.messageTitle(), "Love using Trellune?");
}
