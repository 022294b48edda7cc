/*
 * Checks when the rating prompt appears, where it opens, how it looks and what each answer
 * records. The fixture brings the rating logic to the point where an offer is due; offerAnd() then
 * makes the offer, which blocks in the prompt's modal loop while a callback acts on the window
 * from inside it. The callback has to close the prompt, or the offer never returns. Tests of looks
 * alone build the window directly and need no modal loop.
 */
#include "services/ui/QtRatePrompt.h"
#include "services/ui/ZKRateButton.h"

#include "platform/desktop/Appearance.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/controls/GoldenImage.h"
#include "tests/services/ui/WhileModal.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/TemporaryFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr double kDay = 86400;

class RatePromptTest : public ::testing::Test {
  protected:
    RatePromptTest() {
        rate.setAppStoreID("trellune");
        rate.offerToRateAtPoint(0); // records the version, the day has not passed
        // One second past a full day makes the next offer due, so each test starts with a prompt
        // ready to appear.
        scheduler.advance(kDay + 1);
    }

    // Acts on the prompt once it is up (the offer runs it modally), then lets the offer return.
    bool offerAnd(const std::function<void(ZKRateWindow&)>& act) {
        return actWhileModal<ZKRateWindow>(act, [this] { return rate.offerToRateAtPoint(0); });
    }

    // The order of these members matters: defaults takes its path from home, and rate keeps
    // pointers to defaults and prompt, so it is declared last and destroyed first.
    TemporaryHome home;
    FakeScheduler scheduler;
    UserDefaults defaults{home.path() + "/defaults.plist"};
    FakeUrlOpener opener;
    FakeReachabilityMonitor reachability;
    QtRatePrompt prompt;
    ZKRate rate{ZKRate::Environment{&defaults, "Trellune", "2.5", [] { return 0u; }, &prompt}};
};

TEST_F(RatePromptTest, TheRateButtonOpensTheStorePageAndClosesThePrompt) {
    // Stays empty if the callback never runs, and then the comparison with false fails as well.
    std::optional<bool> offerWhileUp;
    EXPECT_TRUE(offerAnd([&](ZKRateWindow& window) {
        EXPECT_EQ(window.titleField()->text(), "Love using Trellune?");
        // A second offer made from inside the modal loop must be refused and not stack another
        // prompt on the first.
        offerWhileUp = rate.offerToRateAtPoint(0);
        QTest::mouseClick(window.rateButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(offerWhileUp, false);
    // Both flags are set after the rate button; after the remind button only "WA" is, as
    // DismissingRecordsTheAskOnly shows.
    EXPECT_TRUE(defaults.boolForKey("WR"));
    EXPECT_TRUE(defaults.boolForKey("WA"));
    EXPECT_EQ(opener.opened, std::vector<std::string>{"appstream://trellune"});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The prompt was placed by whichever window came first in the application's list (a small one at
// the screen's corner), so it opened in that corner.
TEST_F(RatePromptTest, ThePromptOpensInTheMiddleOfTheMainWindowsScreen) {
    QWidget corner;
    corner.setGeometry(0, 0, 40, 20);
    corner.show();
    QWidget mainWindow;
    mainWindow.setGeometry(500, 300, 200, 300);
    // The main window sits off centre and is never shown; it only tells the prompt which screen to
    // use. The lambda refers to a local, so no offer may be made once the test body has ended.
    prompt.setMainWindow([&] { return &mainWindow; });
    QPoint centre;
    EXPECT_TRUE(offerAnd([&](ZKRateWindow& window) {
        centre = window.geometry().center();
        QTest::mouseClick(window.remindButton(), Qt::LeftButton);
    }));
    const QPoint screenCentre = mainWindow.screen()->availableGeometry().center();
    // The sum of the horizontal and vertical distances may be 6 pixels at most, which leaves room
    // for rounding. Placed by the small window, the centre would be near (20, 10).
    EXPECT_LE((centre - screenCentre).manhattanLength(), 6) << centre.x() << "," << centre.y();
}

// The prompt's content was centred, not its frame: below the window manager's title bar it sat
// half that bar's height low. Run on X beside a window manager only.
TEST_F(RatePromptTest, TheFrameWithItsTitleBarIsCentredOnTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "framed by a window manager on X only";
    QWidget mainWindow;
    prompt.setMainWindow([&] { return &mainWindow; });
    const QPoint screenCentre = mainWindow.screen()->availableGeometry().center();
    QRect frame, content;
    // A frame that starts above the content proves that the title bar is there. Without that
    // condition a window not yet framed could pass as centred.
    const auto framedAndCentred = [&](const ZKRateWindow& window) {
        frame = window.frameGeometry();
        content = window.geometry();
        const QPoint off = frame.center() - screenCentre;
        return frame.top() < content.top() && std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2;
    };
    bool centred = false;
    EXPECT_TRUE(offerAnd([&](ZKRateWindow& window) {
        QDeadlineTimer deadline(10000);
        // The window manager adds the frame at a time of its own, so this keeps handling events
        // until the frame is there and centred, for 10 seconds at most. The click afterwards comes
        // in either case, so a failure is reported with the last geometry and does not hang.
        while (!(centred = framedAndCentred(window)) && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::mouseClick(window.remindButton(), Qt::LeftButton);
    }));
    EXPECT_TRUE(centred) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                         << frame.height() << ", content at " << content.x() << "," << content.y()
                         << ", screen centre " << screenCentre.x() << "," << screenCentre.y();
}

TEST_F(RatePromptTest, DismissingRecordsTheAskOnly) {
    // The offer returns true although the user put it off: the result tells that the prompt was
    // shown, not that the user went to rate.
    EXPECT_TRUE(offerAnd([](ZKRateWindow& window) { QTest::mouseClick(window.remindButton(), Qt::LeftButton); }));
    EXPECT_FALSE(defaults.boolForKey("WR"));
    EXPECT_TRUE(defaults.boolForKey("WA"));
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(RatePromptTest, LooksAtRestAndWithTheRateButtonPressed) {
    ZKRateWindow window(rate);
    window.show();
    EXPECT_TRUE(matchesGolden(window.grab().toImage(), "rate-prompt"));
    const QPoint centre = window.rateButton()->rect().center();
    QTest::mousePress(window.rateButton(), Qt::LeftButton, {}, centre);
    // The pressed colour is worked out from the resting one, so a change of the base colour has to
    // be made here in both places.
    EXPECT_EQ(window.rateButton()->currentButtonColor(), ZKRateButton::makeDarkerColor(QColor(0xFB, 0x90, 0x88)));
    EXPECT_TRUE(matchesGolden(window.grab().toImage(), "rate-prompt-pressed"));
    QTest::mouseRelease(window.rateButton(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(window.rateButton()->currentButtonColor(), QColor(0xFB, 0x90, 0x88));
}

// The prompt kept its light colours in the dark look, also when the look changed while it was up.
TEST_F(RatePromptTest, FollowsTheLookAlsoWhenItChangesWhileOpen) {
    ZKRateWindow window(rate);
    window.show();
    Appearance::instance().setMode(Appearance::Mode::Dark);
    EXPECT_TRUE(matchesGolden(window.grab().toImage(), "rate-prompt-dark"));
    // Also puts the shared look back for later tests. The light picture must match the same golden
    // image as a window that never was dark.
    Appearance::instance().setMode(Appearance::Mode::Light);
    EXPECT_TRUE(matchesGolden(window.grab().toImage(), "rate-prompt"));
}

} // namespace
