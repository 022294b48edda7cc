#include "services/ZKSubscription.h"

#include "platform/foundation/UserDefaults.h"

#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

// A sign-up window whose user does what the test scripts, then closes it.
struct ScriptedSubscriptionWindow : ZKSubscriptionWindowPort {
    std::vector<std::string> events;
    std::function<void(ZKSubscription&)> user;
    void runSubscriptionWindow(ZKSubscription& subscription, bool alreadySubscribed) override {
        events.push_back(alreadySubscribed ? "note" : "form");
        if (user) user(subscription);
    }
    void closeSubscriptionWindow() override { events.push_back("close"); }
};

struct SubscriptionWorld {
    TemporaryHome home;
    UserDefaults defaults{home.path() + "/defaults.plist"};
    FakeReachabilityMonitor reachability;
    FakeAlertPort alerts;
    ScriptedSubscriptionWindow window;
    std::vector<std::string> signUps;
    ZKSubscription subscription{{&defaults, &window, [this](const std::string& name, const std::string& email) {
                                     signUps.push_back(name + " <" + email + ">");
                                 }}};
};

} // namespace

TEST(SubscriptionTest, AddressesNeedAUserADomainAndAFinalPartOfTwoToSixLetters) {
    const struct {
        std::string email;
        bool valid;
    } cases[] = {{"ann@maker.org", true}, {"a.b+c_d%e-f@sub.maker-x.museum", true}, {"ann@maker.example", false},
                 {"ann@maker.c", false},      {"ann@maker.abcdef", true},
                 {"ann@maker.abcdefg", false}, {"ann.maker.example", false},
                 {"@maker.org", false},    {"ann@.ex", false},
                 {"ann@maker.ex1", false},     {"ann@maker@x.example", false},
                 {"ann @maker.example", false}, {"ann@maker.org\n", false},
                 {"", false},                   {std::string(100 * 1024, 'a') + "@maker.org", true},
                 {std::string(100 * 1024, '@'), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email.substr(0, 40));
        EXPECT_EQ(ZKSubscription::validateEmail(c.email), c.valid);
    }
}

TEST(SubscriptionTest, OffersOnceWithTheCheckAndAsksExplicitlyAfterwards) {
    SubscriptionWorld w;
    // Offline with the check: nothing shown, nothing written.
    w.reachability.reachable = false;
    EXPECT_FALSE(w.subscription.askWithCheck(true));
    EXPECT_TRUE(w.alerts.shown().empty());
    EXPECT_TRUE(w.subscription.needToOfferSubscription());
    // Offline without it: the user is told.
    EXPECT_FALSE(w.subscription.askWithCheck(false));
    EXPECT_EQ(w.alerts.shown().size(), 1u);

    // The first offer shows the form; an ask while it is up answers no.
    w.reachability.reachable = true;
    std::optional<bool> nested;
    w.window.user = [&](ZKSubscription& s) { nested = s.askWithCheck(false); };
    EXPECT_TRUE(w.subscription.askWithCheck(true));
    EXPECT_EQ(nested, false);
    EXPECT_FALSE(w.subscription.needToOfferSubscription());

    // The next launch's offer returns at once, even offline.
    w.reachability.reachable = false;
    EXPECT_FALSE(w.subscription.askWithCheck(true));
    EXPECT_EQ(w.alerts.shown().size(), 1u);

    // An explicit ask signs up; a missing field does nothing, an empty one is taken.
    w.reachability.reachable = true;
    w.window.user = [](ZKSubscription& s) {
        s.subscribeNameEmail(std::nullopt, "ann@maker.org");
        s.subscribeNameEmail("", "ann@maker.org");
    };
    EXPECT_TRUE(w.subscription.askWithCheck(false));
    EXPECT_EQ(w.signUps, std::vector<std::string>{" <ann@maker.org>"});
    EXPECT_TRUE(w.subscription.alreadySubscribed());

    // Afterwards an explicit ask shows the note, whose OK only closes it.
    w.window.events.clear();
    w.window.user = [](ZKSubscription& s) { s.cancelSubscription(); };
    EXPECT_TRUE(w.subscription.askWithCheck(false));
    EXPECT_EQ(w.window.events, (std::vector<std::string>{"note", "close"}));
    EXPECT_EQ(w.signUps.size(), 1u);
}
