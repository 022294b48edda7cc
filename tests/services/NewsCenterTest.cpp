/*
 * Runs a news centre against a scripted HTTPS peer and checks when it asks for news, shows its
 * badge, notifies and opens its window. start() builds and configures the centre; fetch() scripts
 * one answer, moves the fake clock past the gate and pumps the scheduler until a reply is counted.
 * The tests then read the peer's targets, the settings stores and ports.events. A test that
 * triggers a check itself notes the reply count first, because waitForReply waits for a higher
 * one.
 */
#include "tests/services/NewsCenterFixture.h"

namespace {

using json = nlohmann::json;
constexpr double kHour = 3600;

// Searching back from position 0 can match only at the start of an event. The prefix "w" therefore
// keeps both "will-open:Push" and "window:other", in the order they came.
std::vector<std::string> only(const std::vector<std::string>& events, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& event : events)
        if (event.rfind(prefix, 0) == 0) kept.push_back(event);
    return kept;
}

} // namespace

TEST(NewsCenterTest, StartUpSkipsAndTheTwelveHourGateDecideWhenTheServiceIsAsked) {
    NewsCenterFixture f;
    // With 3 skips, configurate() inside start() already makes check 1, so the loop itself calls
    // only checks 2 and 3. The fourth, made by fetch(), is the first to reach the peer, and the
    // counter stays at 3.
    f.start(f.peer.host(), {}, 3);
    for (int check = 1; check <= 3; ++check) {
        if (check > 1) f.center->checkNewsUpdates();
        EXPECT_EQ(f.standard.integerForKey("IGNORE_LOADING_DATA_KEY"), check);
    }
    EXPECT_TRUE(f.peer.targets().empty());
    f.fetch({200, "{}"});
    EXPECT_EQ(f.peer.targets().size(), 1u);
    EXPECT_EQ(f.standard.integerForKey("IGNORE_LOADING_DATA_KEY"), 3);

    // Forced checks wait out the gate too.
    f.scheduler.advance(11 * kHour);
    f.center->checkNewsUpdatesForce(true);
    f.scheduler.runPending();
    // The moment is still that of the fetch 11 hours ago, so a check held by the gate does not
    // restart the 12 hours.
    EXPECT_EQ(f.center->lastUpdateMoment(), f.scheduler.now() - 11 * kHour);
    const int before = f.ports.replies;
    f.scheduler.advance(kHour + 1);
    f.center->checkNewsUpdatesForce(true);
    f.waitForReply(before);
    EXPECT_EQ(f.peer.targets().size(), 2u);
}

// A last update after now (the clock was set back) stopped every fetch until the clock passed it.
TEST(NewsCenterTest, ALastUpdateAfterNowCountsAsExpired) {
    NewsCenterFixture f;
    f.start({200, "{}"});
    // Now minus this date is -5 hours, which a plain test for 12 elapsed hours would never let
    // through.
    f.standard.setObjectForKey(Value::date(f.scheduler.now() + 5 * kHour), "LAST_UPDATE_KEY");
    f.peer.script({200, "{}"});
    const int before = f.ports.replies;
    f.center->checkNewsUpdates();
    f.waitForReply(before);
    EXPECT_EQ(f.peer.targets().size(), 2u);
    EXPECT_EQ(f.center->lastUpdateMoment(), f.scheduler.now());
}

TEST(NewsCenterTest, TheBadgeShowsNewDueItemsUntilTheWindowHasBeenOpen) {
    NewsCenterFixture f;
    f.start({200, json{{"newsIDs", json::array()}, {"news", {newsObject(f, "a", -kHour)}}}.dump()});
    EXPECT_TRUE(only(f.ports.events, "badge").empty());
    EXPECT_FALSE(f.center->needShowBadge());

    // Computed before fetch() moves the clock, so it equals the date of item b, which opening the
    // window must store. The due date 48 hours ahead outlasts both fetches of 12 hours and a
    // second, so expiry cannot be what turns the badge off.
    const double dueItemDate = f.scheduler.now() - kHour / 2;
    const json due = {{"newsIDs", {"a", "b"}},
                      {"news", {newsObject(f, "b", -kHour / 2, {{"badgeDueDate", f.at(48 * kHour)}})}}};
    f.fetch({200, due.dump()});
    EXPECT_TRUE(f.center->needShowBadge());
    EXPECT_TRUE(f.standard.boolForKey("_needShowBadge"));

    f.ports.events.clear();
    f.center->setIsNewsCenterVisible(true);
    EXPECT_FALSE(f.center->needShowBadge());
    EXPECT_EQ(f.suite.objectForKey("IGNORE_BADGE_DATE_KEY"), Value::date(dueItemDate));
    f.center->setIsNewsCenterVisible(false);
    EXPECT_FALSE(f.standard.boolForKey("_needShowBadge"));

    // The same newest due item again leaves it off, across a restart too.
    f.fetch({200, json{{"newsIDs", {"a", "b"}}}.dump()});
    // The fetch just before has closed the gate, so this restart sends nothing and the badge state
    // must come from what was stored.
    f.start();
    EXPECT_FALSE(f.center->needShowBadge());
    EXPECT_EQ(only(f.ports.events, "badge").back(), "badge:off");
}

TEST(NewsCenterTest, OneNotificationPerReplyOnlyWhileTheWindowIsClosed) {
    NewsCenterFixture f;
    f.start();
    const auto reply = [&](const std::string& id, double age) {
        return json{{"newsIDs", json::array()},
                    {"news", {newsObject(f, id, -age,
                                         {{"pushDueDate", f.at(48 * kHour)},
                                          {"badgeDueDate", f.at(48 * kHour)},
                                          {"title", "<b>Sale</b>"},
                                          {"message", "<img src=file:///etc/passwd> & more"}})}}}
            .dump();
    };
    f.fetch({200, reply("a", 2 * kHour)});
    EXPECT_EQ(only(f.ports.events, "notify"),
              std::vector<std::string>{"notify:NEWS::a|<b>Sale</b>|<img src=file:///etc/passwd> & more"});

    f.ports.events.clear();
    f.center->setIsNewsCenterVisible(true);
    // Item b is newer than a and has the same kinds of due date, so only the open window explains
    // the silence.
    f.fetch({200, reply("b", kHour)});
    EXPECT_TRUE(only(f.ports.events, "notify").empty());
    EXPECT_FALSE(f.center->needShowBadge());
}

TEST(NewsCenterTest, TheWindowOpensOnceFromEachSourceAndNotificationsNamingNewsOpenIt) {
    NewsCenterFixture f;
    f.start();
    const struct {
        const char* identifier;
        bool taken;
    } notifications[] = {{"NEWS::a1", true}, {"NEWSLETTER", true}, {"news::a1", false}, {"timer-end", false}};
    // Capital NEWS is enough without the colons, and case counts. The recording port shows no
    // window and the centre is never told of one, so each round can open again.
    for (const auto& n : notifications) {
        SCOPED_TRACE(n.identifier);
        f.ports.events.clear();
        EXPECT_EQ(f.center->tryOpenNewsCenterWithNotification(n.identifier), n.taken);
        const std::vector<std::string> opened{"will-open:Push", "window:other"};
        EXPECT_EQ(only(f.ports.events, "w"), n.taken ? opened : std::vector<std::string>{});
    }

    // While it is open, no second window and no announcement.
    f.center->setIsNewsCenterVisible(true);
    f.ports.events.clear();
    EXPECT_FALSE(f.center->openNewsWindowFrom("Badge"));
    EXPECT_TRUE(only(f.ports.events, "w").empty());

    f.center->setIsNewsCenterVisible(false);
    f.center->setForceAquaAppearance(true);
    EXPECT_TRUE(f.center->openNewsWindowFrom("About"));
    EXPECT_EQ(only(f.ports.events, "w"), (std::vector<std::string>{"will-open:About", "window:light"}));
}

TEST(NewsCenterTest, AFailedForcedCheckOfAnEmptyOpenWindowEndsItsLoading) {
    NewsCenterFixture f;
    f.start();
    // Exactly 12 hours, without the extra second, already passes the gate. Nothing is sent until
    // the window becomes visible with an empty list, which starts the check.
    f.scheduler.advance(ZKNewsCenter::kUpdateInterval);
    f.ports.events.clear();
    f.peer.script({200, "not json"});
    const int before = f.ports.replies;
    f.center->setIsNewsCenterVisible(true);
    f.waitForReply(before);
    EXPECT_EQ(f.ports.events, (std::vector<std::string>{"begin", "failed"}));
}
