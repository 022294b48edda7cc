#include "app/MakerServices.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "services/ZKAboutRows.h"
#include "services/ZKOmbrelyn.h"
#include "services/ui/ZKAboutWindowController.h"
#include "tests/services/ui/WhileModal.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/TemporaryFolder.h"

#include <QLabel>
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
    for (const char* key : {"FSD", "WR", "WA", "AppVer", "rate point", "rate points"})
        defaults.removeObjectForKey(key);
    return defaults;
}

class MakerServicesTest : public ::testing::Test {
  protected:

    // The services as the application makes them at launch, with the rate prompt configured.
    std::unique_ptr<MakerServices> launch(ZKServicesSettings settings = {}) {
        auto services = std::make_unique<MakerServices>(std::move(settings), QImage());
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

    UserDefaults& defaults = freshStandardDefaults();
    FakeScheduler scheduler;
    FakeUrlOpener opener;
    FakeReachabilityMonitor reachability;
};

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
