/*
 * Checks the status item from the timer's state to what the user sees: the icon, width and time
 * text it yields, and how clicks, drags, launch and quit open or close the main window.
 * StatusItemTest starts each test with an installed item, while FirstOpeningTest skips the install
 * and feeds the icon's place by hand. Delays pass through scheduler.advance, so a wait of seconds
 * is stepped without sleeping, but keyboard activation comes from Qt and has to be awaited.
 * Drawing is judged by reading pixels of the rendered icons. Several tests are chains in which a
 * step begins from the state the one before left behind, so their order matters.
 */
#include "app/ui/StatusItemView.h"
#include "controls/Tetherpane.h"
#include "settings/KTAppSettings.h"
#include "shell/AppDelegate.h"
#include "tests/app/ui/NavigationFixture.h"
#include "timer/KTPomodoroTimer.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <cstdlib>

namespace {

// Every drawn pixel of a template icon has the one tint.
bool tintedOnly(const QPixmap& icon, QColor tint) {
    // ARGB32 holds colours not multiplied by alpha, so a half-transparent edge pixel of a white
    // icon still reads as full white. In a premultiplied format it would read as grey and fail.
    const QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // QColor::rgb() leaves alpha out, so only the colour is compared. Fully transparent
            // pixels are skipped because their colour is never seen; an icon with nothing drawn
            // therefore passes.
            if (pixel.alpha() > 0 && pixel.rgb() != tint.rgb()) return false;
        }
    return true;
}

class StatusItemTest : public NavigationFixture {
  protected:
    StatusItemTest() {
        makeNavigation();
        makeStatusItem();
        status->install();
    }

    void click(Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sends the press alone, with no release, because the item acts on the press. sendEvent
        // delivers it before returning, so callers can check the result on the next line.
        StatusItemView* view = status->fallbackView();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), button,
                          button, modifiers);
        QApplication::sendEvent(view, &press);
    }
    // Opens the main window with a click and waits until it holds the keyboard.
    void openWithKeyboard() {
        // The wait matters to callers that go on to hideWindow, which closes the window only once
        // it has held the keyboard. A failed ASSERT here leaves this helper, not the test that
        // called it.
        status->leftClick();
        ASSERT_TRUE(status->appIsActive());
        ASSERT_TRUE(QTest::qWaitForWindowActive(status->attachmentWindow()));
    }
};

TEST_F(StatusItemTest, ShowsTheTimersStateAsIconWidthAndTime) {
    // Duration and left are in seconds. The row's time left is turned into a start time below, and
    // the last four fields are what the state must give back.
    struct Case {
        const char* name;
        bool hasTimer;
        std::int64_t state;
        bool isRest;
        double duration, left;
        bool showTimer;
        StatusItemState::Icon icon;
        bool isTemplate;
        int width;
        const char* text;
    };
    using I = StatusItemState::Icon;
    // The paused row covers two roundings at once: 3903.6 s is 65 minutes and 3.6 s, shown as
    // 65:03, so fractions are cut and minutes run past 59 instead of turning into hours. The -5
    // row shows that a passed end stays at 00:00 rather than going negative.
    const std::vector<Case> cases = {
        {"no timer", false, 0, false, 0, 0, true, I::Idle, true, 29, ""},
        {"idle", true, ZKTimerState::Idle, false, 1500, 1500, true, I::Idle, true, 29, ""},
        {"setting off", true, ZKTimerState::Running, false, 1500, 1440, false, I::Work, false, 29, ""},
        {"paused work", true, ZKTimerState::Paused, false, 7200, 3903.6, true, I::Idle, true, 70, "65:03"},
        {"running work", true, ZKTimerState::Running, false, 1500, 1440, true, I::Work, false, 70, "24:00"},
        {"running break", true, ZKTimerState::Running, true, 300, 270, true, I::Break, false, 70, "04:30"},
        {"end passed 5 s ago", true, ZKTimerState::Running, false, 1500, -5, true, I::Work, false, 70,
         "00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto timer = ZKTreeItem::create<KTPomodoroTimer>();
        timer->setIsRest(c.isRest);
        timer->setDuration(c.duration);
        // Places the start so that the wanted time is left at t0. For 1500 s with 1440 left, the
        // start is t0 - 60; with -5 left it is t0 - 1505, five seconds more than the whole
        // duration.
        timer->setStartTimeStamp(t0 - (c.duration - c.left));
        timer->setCompletionState(c.state);
        // A paused timer measures its time left up to the pause, so the pause is put at t0 to make
        // the same arithmetic hold.
        if (c.state == ZKTimerState::Paused) timer->setPauseTimeStamp(t0);
        // The timer is built in every row, and the first row passes null instead, which must give
        // the same result as an idle timer.
        const auto state = StatusItemState::of(c.hasTimer ? timer.get() : nullptr, c.showTimer);
        EXPECT_EQ(state.icon, c.icon);
        EXPECT_EQ(state.isTemplate, c.isTemplate);
        EXPECT_EQ(state.width, c.width);
        EXPECT_EQ(state.text.toStdString(), c.text);
    }
    // The third argument picks the tint of a template icon: black when false, white when true. The
    // work icon is no template and must keep colours of its own.
    EXPECT_TRUE(tintedOnly(statusItemIcon(I::Idle, true, false, 22), Qt::black));
    EXPECT_TRUE(tintedOnly(statusItemIcon(I::Idle, true, true, 22), Qt::white));
    EXPECT_FALSE(tintedOnly(statusItemIcon(I::Work, false, false, 22), Qt::black));
}

// The box of an icon's near-white pixels: the figures on its badge.
QRect figures(const QPixmap& icon) {
    const QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The thresholds leave out the badge's colours and the blended edges of the figures.
            // If nothing matches, the box stays null with height 0, so the caller's height check
            // fails instead of passing unnoticed.
            if (pixel.alpha() > 200 && pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST_F(StatusItemTest, TheTrayIconShowsTheWholeMinutesLeftLegiblyAt22Pixels) {
    using I = StatusItemState::Icon;
    // A row's minimum height is lower for three figures, 8 instead of 11, since they have to share
    // the same 22 pixels of width.
    struct Case {
        const char* name;
        StatusItemState state;
        const char* minutes;
        int minHeight; // of the figures at 22 pixels
    };
    const std::vector<Case> cases = {
        {"running work", {I::Work, false, 70, QStringLiteral("24:59")}, "24", 11},
        {"a break under ten minutes", {I::Break, false, 70, QStringLiteral("04:30")}, "4", 11},
        {"paused, dark panel", {I::Idle, true, 70, QStringLiteral("65:03")}, "65", 11},
        {"three figures", {I::Work, false, 70, QStringLiteral("125:00")}, "125", 8},
        {"the end passed", {I::Work, false, 70, QStringLiteral("00:00")}, "0", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The minutes come from the text without a leading zero and without rounding: 04:30 gives
        // 4 and 24:59 gives 24. A passed end gives 0, not an empty string, which is kept for the
        // idle state.
        EXPECT_EQ(c.state.minutesLeft().toStdString(), c.minutes);
        // The template flag doubles as the dark-panel argument, so the paused row is drawn for a
        // dark panel and the coloured rows for a light one.
        const QPixmap icon = statusItemTrayIcon(c.state, c.state.isTemplate, 22);
        ASSERT_EQ(icon.size(), QSize(22, 22));
        const QRect box = figures(icon);
        EXPECT_GE(box.height(), c.minHeight);
        // Columns run from 0 to 21, so these two checks keep at least one column free on either
        // side.
        EXPECT_GT(box.left(), 0) << "the figures stay inside the badge";
        EXPECT_LT(box.right(), 21);
        // Opaque all over: the figures read the same on any panel.
        EXPECT_EQ(icon.toImage().pixelColor(11, 1).alpha(), 255);
    }
    const auto image = [](const char* text) {
        return statusItemTrayIcon({I::Work, false, 70, QString::fromLatin1(text)}, false, 22).toImage();
    };
    EXPECT_EQ(image("24:59"), image("24:01")) << "only whole minutes are drawn";
    EXPECT_NE(image("24:00"), image("23:59"));
    // A default state is idle with no text. Its tray icon must match the plain black template icon
    // pixel for pixel.
    const StatusItemState idle;
    EXPECT_TRUE(idle.minutesLeft().isEmpty());
    EXPECT_EQ(statusItemTrayIcon(idle, false, 22).toImage(), statusItemIcon(I::Idle, true, false, 22).toImage())
        << "no figures while idle";
}

TEST_F(StatusItemTest, ARunningTimerWidensTheFallbackItemWithItsTime) {
    ASSERT_NE(status->fallbackView(), nullptr) << "the offscreen platform has no tray";
    settings().setShowTimerInStatusBarOSX(true);
    startInterval(false);
    // One minute into the interval 24:00 is left, which is wide enough a text to need 70 instead
    // of 29.
    scheduler.advance(60);
    EXPECT_EQ(status->fallbackView()->width(), 70);
    EXPECT_EQ(status->state().text, QStringLiteral("24:00"));
    // A paused timer still shows its time while the setting is on, so the return to 29 below comes
    // from the setting alone. The half second gives the item time to take the change in.
    timer().pause();
    settings().setShowTimerInStatusBarOSX(false);
    scheduler.advance(0.5);
    EXPECT_EQ(status->fallbackView()->width(), 29);
}

TEST_F(StatusItemTest, TheFallbackItemDrawsTimeAndIcon) {
    StatusItemView view;
    view.setState({StatusItemState::Icon::Work, false, 70, QStringLiteral("65:03")});
    // RGB32 has no alpha, so the grabbed picture and the stored one are compared by colour only.
    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(70, StatusItemView::kHeight));
    const QString golden = QStringLiteral(TRELLUNE_SOURCE_DIR "/tests/app/ui/golden/status-item-70.png");
    // With the variable set, the fresh picture is saved before the file is read, so that run
    // compares the drawing with itself. Look at the new file by eye before keeping it.
    if (qEnvironmentVariableIsSet("TRELLUNE_WRITE_GOLDENS")) image.save(golden);
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(differingShare(image, expected), 0.01);
}

TEST_F(StatusItemTest, LeftClickTogglesTheWindowAndRightClickOnlyRunsTheTimer) {
    status->leftClick();
    ASSERT_TRUE(status->appIsActive());
    EXPECT_TRUE(status->attachmentWindow()->isVisible());
    EXPECT_TRUE(status->fallbackView()->isClicked());
    status->leftClick();
    EXPECT_FALSE(status->appIsActive());
    EXPECT_FALSE(status->fallbackView()->isClicked());

    // Counted after the window has opened and closed, so that only the right click's own sync is
    // measured: starting the timer must add exactly one.
    const int syncs = count("storage.synchronize");
    status->rightClick();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    EXPECT_EQ(count("storage.synchronize"), syncs + 1);
    EXPECT_FALSE(status->appIsActive());
    // Same right click with the window open: it pauses the running timer and leaves the window as
    // it was.
    status->leftClick();
    status->rightClick();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Paused);
    EXPECT_TRUE(status->appIsActive());
}

// The newsletter offer runs as the window is first built, before it shows, and never again.
TEST_F(StatusItemTest, TheFirstOpeningRunsItsStepOnceBeforeTheWindowShows) {
    int runs = 0;
    // Starts as true so that a step that never runs cannot pass for one that ran before the window
    // showed.
    bool shownDuringStep = true;
    status->setFirstOpening([&] {
        ++runs;
        shownDuringStep = status->attachmentWindow()->isVisible();
    });
    // Three clicks open, close and open again. A step tied to each opening would run twice, and
    // the odd number leaves the window visible at the end.
    for (int click = 0; click < 3; ++click)
        status->leftClick();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(shownDuringStep);
    EXPECT_TRUE(status->attachmentWindow()->isVisible());
}

// The sign-up form blocks the fallback item but not the tray icon nor a second start: a click
// during the step showed the window beside the form (or hid it, and the end of the step showed it).
TEST_F(StatusItemTest, ClicksDuringTheFirstOpeningLeaveTheWindowToIt) {
    std::vector<bool> shownDuringStep;
    // The step calls back into the item while the outer leftClick is still on the stack. None of
    // the three inner calls may show the window; the outer click shows it once the step returns.
    // Three entries in the vector also prove that the inner calls did not start the step again.
    status->setFirstOpening([&] {
        status->leftClick();
        shownDuringStep.push_back(status->attachmentWindow()->isVisible());
        status->showWindow();
        shownDuringStep.push_back(status->attachmentWindow()->isVisible());
        status->leftClick();
        shownDuringStep.push_back(status->attachmentWindow()->isVisible());
    });
    status->leftClick();
    EXPECT_EQ(shownDuringStep, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(status->attachmentWindow()->isVisible());
}

TEST_F(StatusItemTest, TheFallbackItemMapsButtonsAndDrags) {
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool opens;
        std::int64_t timer;
    };
    // The rows share one timer and one window, so each expects the state the row before left:
    // started, paused, resumed, then untouched by the plain left click. Changing their order
    // changes the expected values. Control with the left button counts as a right click.
    const std::vector<Case> cases = {
        {Qt::RightButton, Qt::NoModifier, false, ZKTimerState::Running},
        {Qt::MiddleButton, Qt::NoModifier, false, ZKTimerState::Paused},
        {Qt::LeftButton, Qt::ControlModifier, false, ZKTimerState::Running},
        {Qt::LeftButton, Qt::NoModifier, true, ZKTimerState::Running},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        click(c.button, c.modifiers);
        EXPECT_EQ(status->appIsActive(), c.opens);
        EXPECT_EQ(timer().completionState(), c.timer);
    }
    // The last row left the window open, so the first drag meets an open window and must not close
    // it. The left click then shuts it, and the second drag has to open it. The event only points
    // to the mime data, which must outlive it.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.path()))});
    for (int i = 0; i < 2; ++i) {
        QDragEnterEvent drag(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(status->fallbackView(), &drag);
        EXPECT_TRUE(status->appIsActive()) << "a second drag leaves the window open";
        if (i == 0) status->leftClick();
    }
}

TEST_F(StatusItemTest, AClickJustAfterTheWindowHidAsTheAppResignedIsTheClickThatClosedIt) {
    openWithKeyboard();
    // Stands for the application losing the keyboard. A click on the item takes the keyboard away
    // first, so the window is already hidden when the click arrives, and without a guard that
    // click would open it again.
    status->hideWindow();
    ASSERT_FALSE(status->appIsActive());
    scheduler.advance(0.2);
    status->leftClick();
    EXPECT_FALSE(status->appIsActive());
    // No time has passed since the swallowed click, yet this one opens the window: a hide uses up
    // one click only.
    openWithKeyboard();

    status->hideWindow();
    // At 0.2 s after the hide the click was swallowed, at 0.4 s it counts as a new one. The limit
    // lies between the two.
    scheduler.advance(0.4);
    status->leftClick();
    EXPECT_TRUE(status->appIsActive());
}

// The keyboard left another of the application's windows before the click that opened the main
// window, and the resign came only after the click: the window stays open until it has held the
// keyboard and lost it.
TEST_F(StatusItemTest, AResignBeforeTheOpenedWindowTookTheKeyboardLeavesItOpen) {
    QWidget other;
    other.show();
    // The second round shows that having held the keyboard is forgotten when the window closes. If
    // it were remembered, the early hideWindow would close the window on the second opening.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        // Steps past the time in which a click after the previous round's hide would be swallowed.
        scheduler.advance(0.4);
        status->leftClick();
        // Called before Qt has had a chance to hand the keyboard to the new window, so it must be
        // ignored. The same call after the wait below closes the window.
        status->hideWindow();
        EXPECT_TRUE(status->appIsActive());

        ASSERT_TRUE(QTest::qWaitForWindowActive(status->attachmentWindow()));
        status->hideWindow();
        EXPECT_FALSE(status->appIsActive());
    }
}

TEST_F(StatusItemTest, TheHelpTipShowsOnceOverTwoRuns) {
    status->leftClick();
    // The two steps bracket the tip's delay: nothing at 0.9 s, shown by 1.1 s.
    scheduler.advance(0.9);
    EXPECT_EQ(status->helpTip(), nullptr);
    scheduler.advance(0.2);
    ASSERT_NE(status->helpTip(), nullptr);
    EXPECT_TRUE(status->helpTip()->isVisible());
    const QRect tip = status->helpTip()->geometry();
    EXPECT_FALSE(tip.intersects(status->attachmentWindow()->frameGeometry()))
        << "the tip covered the main window's top and its buttons";
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(tip));
    EXPECT_EQ(tip.top(), status->attachmentWindow()->frameGeometry().top()) << "level with the window's top";
    EXPECT_EQ(status->helpTip()->text(),
              QStringLiteral(
                  "\"Right click\" or \"Ctrl+Click\" the icon \nto quickly start, pause or skip interval"));
    status->leftClick();
    QApplication::processEvents();
    EXPECT_EQ(status->helpTip(), nullptr) << "closing the window closes the tip";

    // The next run.
    status.reset();
    navigation.reset();
    makeNavigation();
    // Opens the defaults again from the file in the test's folder, so the mark that the tip was
    // shown must have been written out and not just kept in memory.
    UserDefaults next(folder.path() + "/defaults.plist");
    QtStatusItem again(screens, next);
    again.setNavigationController(navigation.get());
    again.install();
    again.leftClick();
    // Two seconds is well past the point where the first run's tip appeared.
    scheduler.advance(2);
    EXPECT_EQ(again.helpTip(), nullptr);
}

// The first-run tip stayed until it was clicked itself.
TEST_F(StatusItemTest, TheHelpTipClosesOnAClickElsewhere) {
    status->leftClick();
    scheduler.advance(1.1);
    ASSERT_NE(status->helpTip(), nullptr);
    QWidget* main = status->attachmentWindow();
    // A spot near the lower left corner of the main window, outside the tip. The click must close
    // the tip alone and leave the main window open.
    QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(5, main->height() - 5));
    QApplication::processEvents();
    EXPECT_EQ(status->helpTip(), nullptr);
    EXPECT_TRUE(main->isVisible());
}

// A double click whose first click came just before the tip showed left the tip open: Qt sends
// the second click as a double click with no press.
TEST_F(StatusItemTest, TheHelpTipClosesOnTheSecondClickOfADoubleClick) {
    status->leftClick();
    scheduler.advance(0.9);
    QWidget* main = status->attachmentWindow();
    const QPoint at(5, main->height() - 5);
    // This click comes at 0.9 s, before the tip exists, so it cannot close it. The tip is up by
    // 1.1 s, and only the double-click event is left to do so.
    QTest::mouseClick(main, Qt::LeftButton, {}, at);
    scheduler.advance(0.2);
    ASSERT_NE(status->helpTip(), nullptr);
    QTest::mouseDClick(main, Qt::LeftButton, {}, at);
    QTest::mouseRelease(main, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(status->helpTip(), nullptr);
}

TEST_F(StatusItemTest, TheDetailsWindowFollowsTheListsSelection) {
    status->leftClick();
    screens.tasks->selected = "t1";
    // Cleared so that the first entry checked at the end is the first thing the details window
    // caused: it must be given its task before anything else is logged.
    screens.log.clear();
    navigation->tasksViewControllerShowHideDetails();
    ASSERT_NE(screens.details, nullptr);
    EXPECT_TRUE(screens.details->visible);
    // A missing key also reads as false, so the type is checked first to prove that a value was
    // really stored.
    EXPECT_TRUE(defaults.objectForKey("HideDetailsWnd").isNumber());
    EXPECT_FALSE(defaults.boolForKey("HideDetailsWnd"));
    // By 0.4 s the card button must have been logged exactly once, neither missed nor repeated.
    scheduler.advance(0.4);
    EXPECT_EQ(std::count(screens.log.begin(), screens.log.end(), "tasks.cardButton"), 1);
    screens.tasks->selected = "t2";
    navigation->tasksViewControllerUpdateDetails();
    // Leaving for the timer screen also stores the hidden state, turning the false written above
    // into true.
    navigation->pushTimerViewControllerAnimated(false);
    EXPECT_FALSE(screens.details->visible) << "the timer screen hides the details";
    EXPECT_TRUE(defaults.boolForKey("HideDetailsWnd"));
    EXPECT_EQ(screens.log.front(), "details.task:t1");
    EXPECT_NE(std::find(screens.log.begin(), screens.log.end(), "details.task:t2"), screens.log.end());
}

TEST_F(StatusItemTest, ClosingTheMainWindowAndQuittingEndTheDetailsEditing) {
    status->leftClick();
    navigation->tasksViewControllerShowHideDetails();
    ASSERT_NE(screens.details, nullptr);
    status->leftClick();
    // The counter runs on through the test: closing the window accounts for the first end, the
    // direct call below for the second.
    EXPECT_EQ(screens.details->editingEnded, 1);
    // The quit request's step runs with the main window closed as well.
    status->endEditing();
    EXPECT_EQ(screens.details->editingEnded, 2);
}

// The first opening at launch, beside a tray that reports the icon's place as the fake says.
class FirstOpeningTest : public NavigationFixture {
  protected:
    FirstOpeningTest() {
        makeNavigation();
        makeStatusItem();
        // The place is read afresh on each call, so a test can move the icon in the middle of a
        // wait. It starts as a null rectangle, meaning no place is known yet.
        status->setIconGeometrySource([this] { return icon; });
    }

    // Null until the window is first built, which the tests use to tell that nothing has opened.
    QWidget* window() const { return status->attachmentWindow(); }

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect icon;
};

TEST_F(FirstOpeningTest, WaitsUntilTheTrayHasPlacedTheIcon) {
    status->showWindow();
    scheduler.advance(0.5);
    EXPECT_EQ(window(), nullptr);
    icon = QRect(0, 0, 22, 22); // not taken in yet: its own window's place
    scheduler.advance(0.5);
    EXPECT_EQ(window(), nullptr);

    // A place at the middle of the screen's top edge is accepted, and the window must follow
    // within 0.25 s. It hangs below the icon, centred on it to within a pixel of rounding.
    icon = QRect(screen.center().x(), screen.top(), 22, 24);
    scheduler.advance(0.25);
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(window()->isVisible());
    const QRect frame = window()->frameGeometry();
    EXPECT_NEAR(frame.center().x(), icon.center().x(), 1);
    EXPECT_GE(frame.top(), icon.bottom());

    // Opened once: no later check closes it again.
    scheduler.advance(5);
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(FirstOpeningTest, FallsBackToTheCursorWhenTheIconIsNeverPlaced) {
    icon = QRect(0, 0, 22, 22);
    status->showWindow();
    // The wait gives up after about three seconds: still nothing at 2.9 s, open by 3.1 s. The
    // icon's place is no use then, so only staying on the screen is checked.
    scheduler.advance(2.9);
    EXPECT_EQ(window(), nullptr);
    scheduler.advance(0.2);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(screen.contains(window()->frameGeometry()));
}

TEST_F(FirstOpeningTest, AWindowClickedOpenAndShutDuringTheWaitStaysShut) {
    status->showWindow();
    scheduler.advance(0.05);
    // A click does not wait for the icon's place; the window opens at once even though the launch
    // wait is still running.
    status->leftClick();
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(window()->isVisible());
    status->leftClick();
    ASSERT_FALSE(window()->isVisible());

    icon = QRect(screen.center().x(), screen.top(), 22, 24);
    // Long enough for both ways the wait could end, the newly placed icon and the three-second
    // limit. The click must have cancelled both.
    scheduler.advance(3.5);
    EXPECT_FALSE(window()->isVisible()) << "the wait's next check opened it again";
}

TEST_F(FirstOpeningTest, QuittingDuringTheWaitOpensNothing) {
    status->showWindow();
    scheduler.advance(0.5);
    // The quit waits for a last sync with the event loop running.
    NotificationCenter::defaultCenter().post(AppDelegate::kWantsTerminateNotification);
    // The icon gets a usable place only after the quit was announced, so without the cancel the
    // next check would open the window.
    icon = QRect(screen.center().x(), screen.top(), 22, 24);
    scheduler.advance(3.5);
    EXPECT_EQ(window(), nullptr);
}

TEST_F(FirstOpeningTest, KeepsTheWindowOnTheScreenBesideAnEdge) {
    // Both places lie two or three pixels from a side edge, where a window centred on the icon
    // would stick out of the screen and has to be moved inwards.
    for (const QRect place :
         {QRect(screen.left() + 2, screen.top(), 22, 24), QRect(screen.right() - 24, screen.top(), 22, 24)}) {
        SCOPED_TRACE(place.x());
        icon = place;
        status->showWindow();
        scheduler.advance(0.25);
        ASSERT_NE(window(), nullptr);
        const QRect frame = window()->frameGeometry();
        EXPECT_GE(frame.left(), screen.left());
        EXPECT_LE(frame.right(), screen.right());
        // Closes the window so that the next place starts from a hidden one. The window is already
        // built by then, so the second pass also checks that it is placed anew on each opening.
        status->leftClick();
        ASSERT_FALSE(status->appIsActive());
    }
}

} // namespace
