#include "platform/desktop/Appearance.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/screens/GUChangePasswordViewController.h"
#include "sync/screens/GUForgotPassword.h"
#include "sync/screens/GULoginViewController.h"
#include "sync/screens/GURegisterViewController.h"
#include "tests/controls/CutText.h"
#include "tests/controls/GoldenImage.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/sync/screens/AccountScreensFixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

// The stack's frame in the settings window.
constexpr QSize kScreenSize{520, 530};

// After the layouts a change asked for, as the user sees the screen.
QImage grabbed(ZKAuthorizationController& screen) {
    for (int round = 0; round < 3; ++round)
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return screen.view()->grab().toImage();
}

// Each screen as designed, with no text cut off.
bool looksAsDesigned(ZKAuthorizationController& screen, const QString& golden) {
    const bool matches = matchesGolden(grabbed(screen), golden);
    EXPECT_EQ(textsCutOff(*screen.view()), std::vector<std::string>{}) << golden.toStdString();
    return matches;
}

TEST_F(AccountScreens, TheFourScreensLookAsDesigned) {
    TemporaryFolder folder;
    UserDefaults defaults(folder.path() + "/defaults.plist");
    auto login = shown(std::make_unique<GULoginViewController>(), kScreenSize);
    EXPECT_TRUE(looksAsDesigned(*login, "account-login"));
    login->setAllowSignUp(false);
    EXPECT_TRUE(looksAsDesigned(*login, "account-login-no-sign-up"));
    auto signUp = shown(std::make_unique<GURegisterViewController>(), kScreenSize);
    EXPECT_TRUE(looksAsDesigned(*signUp, "account-sign-up"));
    auto change = shown(std::make_unique<GUChangePasswordViewController>(defaults, "help@maker.example"),
                        kScreenSize);
    EXPECT_TRUE(looksAsDesigned(*change, "account-change-password"));
    auto restore = shown(std::make_unique<GUForgotPassword>(), kScreenSize);
    EXPECT_TRUE(looksAsDesigned(*restore, "account-restore"));
}

// The account screens stayed light in the dark look, their check boxes black squares on the light
// back; screens already open kept the look they were made in.
TEST_F(AccountScreens, TheScreensFollowTheDarkLookAlsoWhenItChangesWhileTheyAreOpen) {
    auto signUp = shown(std::make_unique<GURegisterViewController>(), kScreenSize);
    Appearance::instance().setMode(Appearance::Mode::Dark);
    EXPECT_TRUE(matchesGolden(grabbed(*signUp), "account-sign-up-dark"));
    auto login = shown(std::make_unique<GULoginViewController>(), kScreenSize);
    EXPECT_TRUE(matchesGolden(grabbed(*login), "account-login-dark"));
    Appearance::instance().setMode(Appearance::Mode::Light);
}

// Every screen open when the look turns dark takes a dark back and light text.
TEST_F(AccountScreens, EachScreenTurnsDarkWhileOpen) {
    struct BackToLight {
        ~BackToLight() { Appearance::instance().setMode(Appearance::Mode::Light); }
    } backToLight;
    TemporaryFolder folder;
    UserDefaults defaults(folder.path() + "/defaults.plist");
    std::vector<std::unique_ptr<ZKAuthorizationController>> screens;
    screens.push_back(shown(std::make_unique<GULoginViewController>(), kScreenSize));
    screens.push_back(shown(std::make_unique<GURegisterViewController>(), kScreenSize));
    screens.push_back(
        shown(std::make_unique<GUChangePasswordViewController>(defaults, "help@maker.example"), kScreenSize));
    screens.push_back(shown(std::make_unique<GUForgotPassword>(), kScreenSize));
    Appearance::instance().setMode(Appearance::Mode::Dark);
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen->className());
        EXPECT_LT(grabbed(*screen).pixelColor(4, kScreenSize.height() - 4).lightness(), 100) << "a dark back";
        const auto* title = screen->view()->findChild<QLabel*>();
        ASSERT_NE(title, nullptr);
        EXPECT_GT(title->palette().color(QPalette::WindowText).lightness(), 120) << title->text().toStdString();
    }
}

// The typed password shows as dots only, and the spinner, held still by the test's Scheduler,
// sits over the screen's centre while the login runs.
TEST_F(AccountScreens, ATypedPasswordShowsDotsAndTheBusyScreenItsSpinner) {
    auto login = shown(std::make_unique<GULoginViewController>(), kScreenSize);
    QTest::keyClicks(login->field(GUField::Email), "ann@maker.example");
    QLineEdit* password = login->field(GUField::Password);
    password->setFocus();
    QTest::keyClicks(password, kPassword);
    QWidget* back = password->parentWidget();
    EXPECT_TRUE(matchesGolden(back->grab().toImage(), "account-password-typed"));

    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_EQ(host.session.pendingCount(), 1u);
    scheduler.advance(3 * ZKAuthorizationSpinner::kStepSeconds);
    EXPECT_EQ(login->spinner()->phase(), 3);
    EXPECT_TRUE(matchesGolden(grabbed(*login), "account-login-busy"));
    host.session.finish(true);
}

} // namespace
