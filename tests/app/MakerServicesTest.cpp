#include "app/MakerServices.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "services/ZKAboutRows.h"
#include "services/ZKOmbrelyn.h"
#include "services/ui/SubscriptionWindowController.h"
#include "services/ui/ZKAboutWindowController.h"
#include "services/ui/ZKNewsWindowController.h"
#include "services/ui/ZKSubscribeButton.h"
#include "sync/ZKUserTracker.h"
#include "tests/peers/FakeAccountService.h"
#include "tests/services/ui/WhileModal.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/sync/account/AccountFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr double kDay = 86400;

// The standard defaults are one instance for the whole program, in one home for all its tests;
// each test starts without the prompt's keys.
UserDefaults& freshStandardDefaults() {
    static TemporaryHome home;
    UserDefaults& defaults = UserDefaults::standard();
    for (const char* key : {"FSD", "WR", "WA", "AppVer", "rate point", "rate points", "WAS", "SS",
                            "sendqueue", "urlhistory", "luRequestDate"})
        defaults.removeObjectForKey(key);
    return defaults;
}

// Runs Qt's events until `done` holds; false when it did not within ten seconds.
bool processEventsUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class MakerServicesTest : public ::testing::Test {
  protected:
    ~MakerServicesTest() override {
        EXPECT_TRUE(scheduler.runUntil([&] { return !tracker.performingRequest(); }));
    }

    // The services as the application makes them at launch, with the rate prompt configured.
    std::unique_ptr<MakerServices> launch(ZKServicesSettings settings = {}) {
        auto services = std::make_unique<MakerServices>(std::move(settings), QImage(), tracker);
        static_cast<KTMakerServicesPort&>(*services).configureRatePrompt();
        return services;
    }

    // Offers the prompt through the shell's port; whether it came up (it is dismissed at once).
    bool offerShowsPrompt(KTMakerServicesPort& port) {
        bool shown = false;
        actWhileModal<ZKRateWindow>(
            [&](ZKRateWindow& window) {
                shown = true;
                EXPECT_EQ(window.titleField()->text(), "Love using Trellune?");
                QTest::mouseClick(window.remindButton(), Qt::LeftButton);
            },
            [&] {
                port.offerToRateAtPoint(0);
                return true;
            });
        return shown;
    }

    // Whether the sign-up form came up while `ask` ran; it is declined at once.
    bool offerShowsSignUp(const std::function<void()>& ask) {
        bool shown = false;
        actWhileModal<SubscriptionWindowController>(
            [&](SubscriptionWindowController& form) {
                shown = true;
                QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
            },
            [&] {
                ask();
                return true;
            });
        return shown;
    }
    // Reports go to the account service on loopback, as once the account client is configured.
    void connectTracker() {
        authority.writePem(authorityFile);
        tracker.setServer({service.host(), service.tokens().account, authorityFile, 5});
    }
    // Waits until the service has answered `count` reports.
    std::vector<FakeAccountService::Line> reports(std::size_t count) {
        EXPECT_TRUE(scheduler.runUntil(
            [&] { return service.lines().size() >= count && !tracker.performingRequest(); }));
        return service.lines();
    }

    UserDefaults& defaults = freshStandardDefaults();
    MainLoop scheduler;
    FakeUrlOpener opener;
    FakeReachabilityMonitor reachability;
    TemporaryFolder folder;
    TestCertificateAuthority authority;
    std::string authorityFile = folder.path() + "/authority.pem";
    FakeAccountService service{authority};
    ZKUserTracker tracker{defaults};
};

TEST_F(MakerServicesTest, TheLaunchReportTellsTheAccountServiceThePublicInformation) {
    connectTracker();
    auto services = launch();
    static_cast<KTMakerServicesPort&>(*services).trackPublicInfo();
    const auto lines = reports(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].path, "/aws/account/trackm.php");
    std::vector<std::string> names;
    for (const auto& [name, value] : lines[0].fields)
        if (name != "cntr") names.push_back(name); // none in a locale without a country
    EXPECT_EQ(names, (std::vector<std::string>{"st", "tzn", "tzt", "bid", "did", "dvc", "osv", "appv"}));
    EXPECT_EQ(lines[0].field("bid"), Bundle::main().bundleIdentifier());
    EXPECT_EQ(lines[0].field("appv"), Bundle::main().versionString());
    EXPECT_TRUE(defaults.arrayForKey("sendqueue").value_or(Value::Array{}).empty());
}

// The news window's subscribe bar opens the sign-up form; what the user typed reaches the account
// service as typed, "&", "+" and "=" included.
TEST_F(MakerServicesTest, TheNewsWindowsSubscribeBarSignsUpThroughTheTracker) {
    connectTracker();
    auto services = launch();
    ASSERT_TRUE(ZKNewsCenter::instance()->openNewsWindowFrom("Badge"));
    ZKNewsWindowController* news = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ZKNewsWindowController*>(widget)) news = window;
    ASSERT_NE(news, nullptr);

    bool formShown = false;
    const bool signedUp = actWhileModal<SubscriptionWindowController>(
        [&](SubscriptionWindowController& form) {
            formShown = !form.isSubscribedWindow();
            form.nameField()->setText("Ann & Bob+=x");
            form.emailField()->setText("ann+news@mail.example.org");
            QTest::mouseClick(form.subscribeButton(), Qt::LeftButton);
            if (form.isVisible()) form.reject(); // refused: the test fails rather than waits
        },
        [&] {
            QTest::mouseClick(news->subscribeButton(), Qt::LeftButton);
            return processEventsUntil([&] { return defaults.boolForKey("SS"); });
        });
    EXPECT_TRUE(formShown);
    ASSERT_TRUE(signedUp);
    const auto lines = reports(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text(), "/aws/account/trackm.php st=" + service.tokens().account + " bid=" +
                                   Bundle::main().bundleIdentifier() + " did=" + lines[0].field("did") +
                                   " name=Ann & Bob+=x email=ann+news@mail.example.org sbsc=yes");
    EXPECT_TRUE(defaults.boolForKey("WAS"));
}

// Offered once per installation; "No, Thanks" sends nothing.
TEST_F(MakerServicesTest, TheSignUpIsOfferedOnceAndDecliningSendsNothing) {
    connectTracker();
    auto services = launch();
    EXPECT_TRUE(offerShowsSignUp([&] { services->offerSubscription(); }));
    EXPECT_TRUE(defaults.boolForKey("WAS"));
    EXPECT_FALSE(defaults.boolForKey("SS"));
    EXPECT_FALSE(offerShowsSignUp([&] { services->offerSubscription(); }));
    EXPECT_TRUE(service.lines().empty());
}

// The user's "Subscribe to News & Offers" did nothing at all: no form and no word why.
TEST_F(MakerServicesTest, WithoutAnAccountServiceNothingIsReportedAndNoSignUpOpens) {
    FakeAlertPort alerts;
    auto services = launch();
    static_cast<KTMakerServicesPort&>(*services).trackPublicInfo();
    EXPECT_FALSE(offerShowsSignUp([&] { services->offerSubscription(); }));
    EXPECT_TRUE(alerts.shown().empty()) << "the offer nobody asked for stays silent";
    EXPECT_FALSE(offerShowsSignUp([&] { services->subscribe(); }));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message,
              "No account service is set up for this installation, so the data stays on this computer.");
    for (const char* key : {"sendqueue", "luRequestDate", "WAS", "SS"})
        EXPECT_TRUE(defaults.objectForKey(key).isNone()) << key;
    EXPECT_TRUE(service.lines().empty());
}

TEST_F(MakerServicesTest, TheRatePromptComesADayAfterTheFirstStartThenEveryEighteenDays) {
    auto services = launch();
    KTMakerServicesPort& port = *services;
    EXPECT_FALSE(offerShowsPrompt(port));
    scheduler.advance(kDay + 1);
    EXPECT_TRUE(offerShowsPrompt(port));
    scheduler.advance(17 * kDay);
    EXPECT_FALSE(offerShowsPrompt(port));
    scheduler.advance(kDay + 1);
    EXPECT_TRUE(offerShowsPrompt(port));
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(MakerServicesTest, ANewVersionAsksAgainAfterTheUserRated) {
    defaults.setBoolForKey(true, "WR");
    defaults.setObjectForKey(Value("0.0.1"), "AppVer");
    auto services = launch();
    EXPECT_FALSE(offerShowsPrompt(*services));
    EXPECT_FALSE(defaults.boolForKey("WR"));
    EXPECT_EQ(defaults.stringForKey("AppVer"), Bundle::main().versionString());
}

TEST_F(MakerServicesTest, TheAboutWindowsRateRowOpensTheApplicationsStorePage) {
    auto services = launch();
    std::unique_ptr<QWidget> window(services->makeAboutWindow());
    auto* about = qobject_cast<ZKAboutWindowController*>(window.get());
    ASSERT_NE(about, nullptr);
    int rateRow = -1;
    for (int row = 0; row < about->numberOfRows(); ++row)
        if (ZKAboutRows::actionOfRow(std::size_t(row)) == ZKAboutRows::Action::Rate) rateRow = row;
    ASSERT_GE(rateRow, 0);
    about->selectRow(rateRow);
    EXPECT_EQ(opener.opened, std::vector<std::string>{"appstream://" + *Bundle::main().infoStringForKey("ZKAppStoreID")});
    EXPECT_TRUE(defaults.boolForKey("WR"));
}

// The settings window's links read the maker's identity: it is in place before any window opens.
TEST_F(MakerServicesTest, TheMakersIdentityIsSetOnceTheServicesExist) {
    ZKServicesSettings settings;
    settings.webSite = "https://trellune.example";
    auto services = launch(settings);
    EXPECT_EQ(ZKOmbrelyn::settings().webSite, "https://trellune.example");
}

} // namespace
