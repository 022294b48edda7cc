#include "app/ui/StatusItemView.h"
#include "controls/Tetherpane.h"
#include "controls/YUpGeometry.h"
#include "shell/AppDelegate.h"
#include "tests/app/ui/NavigationFixture.h"
#include "tests/support/XInput.h"
#include "timer/KTPomodoroTimer.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

namespace {

// On a real X server with a window manager (openbox) and, as the test's script chooses, a tray
// (trayer): the item is clicked with xdotool as a user would.
class XvfbStatusItemTest : public NavigationFixture {
  protected:
    XvfbStatusItemTest() {
        makeNavigation();
        makeStatusItem();
        // As the application wires the activation: resigning hides the window first.
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, status.get(),
                         [this](Qt::ApplicationState state) {
                             auto& center = NotificationCenter::defaultCenter();
                             if (state == Qt::ApplicationActive) {
                                 center.post(AppDelegate::kDidBecomeActiveNotification);
                             } else {
                                 status->hideWindow();
                                 center.post(AppDelegate::kDidResignActiveNotification);
                             }
                         });
        status->install();
    }

    static void clickAt(QPoint point, int button) {
        xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                 QStringLiteral("click"), QString::number(button)});
    }
    void clickIcon(int button) { clickAt(status->trayIcon()->geometry().center(), button); }
    bool isOpenAndActive() const {
        return status->appIsActive() && QGuiApplication::applicationState() == Qt::ApplicationActive;
    }
    // The arrow's tip on the desktop: the outline's highest point (y-up window coordinates).
    QPointF arrowTip() const {
        auto* window = static_cast<Tetherpane*>(status->attachmentWindow());
        const QPainterPath outline = window->geometryModel().path(TetherpaneGeometry::Part::Outline);
        QPointF tip(0, -1e9);
        for (int i = 0; i < outline.elementCount(); ++i)
            if (outline.elementAt(i).y > tip.y()) tip = outline.elementAt(i);
        const QPointF inWindow = YUpGeometry::toQt(tip, window->height());
        return window->geometry().topLeft() + inWindow;
    }
};

using TrayClickTest = XvfbStatusItemTest;
using NoTrayTest = XvfbStatusItemTest;

TEST_F(TrayClickTest, ClicksOnTheTrayIconOpenCloseAndRunTheTimer) {
    ASSERT_NE(status->trayIcon(), nullptr) << "no tray";
    // The tray places and sizes the icon in steps (the script's tray sits at the right end, off
    // the origin): the icon is in place once its geometry has held for half a second.
    QRect placed;
    QDeadlineTimer still(500);
    ASSERT_TRUE(waitFor([&] {
        const QRect now = status->trayIcon()->geometry();
        if (now != placed) {
            placed = now;
            still.setRemainingTime(500);
        }
        return placed.x() > 0 && still.hasExpired();
    }));

    const auto isOpenAndActive = [this] { return this->isOpenAndActive(); };
    clickIcon(1);
    ASSERT_TRUE(waitFor(isOpenAndActive));
    EXPECT_NE(navigation->timerViewController(), nullptr) << "the window opens on the timer screen";
    const QRect icon = status->trayIcon()->geometry();
    const QPointF tip = arrowTip();
    EXPECT_NEAR(tip.x(), QRectF(icon).center().x(), 1.0);
    EXPECT_NEAR(tip.y(), QRectF(icon).bottom(), 1.0);

    clickIcon(1);
    EXPECT_TRUE(waitFor([this] { return !status->appIsActive(); }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(status->appIsActive()) << "the click that closed the window must not open it again";

    clickIcon(3);
    ASSERT_TRUE(waitFor([this] { return timer().completionState() == ZKTimerState::Running; }));
    EXPECT_FALSE(status->appIsActive());
    EXPECT_EQ(count("storage.synchronize"), 2) << "the first load's sync, then the right click's";

    clickIcon(1);
    ASSERT_TRUE(waitFor(isOpenAndActive));
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("another window")});
    // Activated as a user's click would: a window manager may hold back focus from a new window.
    xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--class"), QStringLiteral("Xmessage"), QStringLiteral("windowactivate"),
             QStringLiteral("--sync")});
    EXPECT_TRUE(waitFor([this] { return !status->appIsActive(); })) << "activating another window hides it";
    other.kill();
    other.waitForFinished();
}

// Run by the script without a tray.
TEST_F(NoTrayTest, TheFallbackWindowSitsTopRightAboveOthersDrawnAsTheItemAndOpensThePanel) {
    ASSERT_EQ(status->trayIcon(), nullptr) << "a tray answered";
    StatusItemView* view = status->fallbackView();
    ASSERT_NE(view, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(waitFor([view, screen] {
        return view->isVisible() && view->windowHandle()->isExposed() &&
               view->frameGeometry().topRight() == screen.topRight();
    })) << "placed at "
        << view->frameGeometry().x() << "," << view->frameGeometry().y();
    EXPECT_EQ(view->frameGeometry(), view->geometry()) << "the window manager framed it";
    EXPECT_EQ(view->width(), StatusItemState::kIdleWidth);

    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(view->winId()), QStringLiteral("_NET_WM_STATE")});
    ASSERT_TRUE(xprop.waitForFinished());
    EXPECT_TRUE(xprop.readAllStandardOutput().contains("_NET_WM_STATE_ABOVE")) << "not kept above others";

    // What the X server shows there is the item's own drawing.
    const QRect placed = view->geometry();
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, placed.x(), placed.y(), placed.width(), placed.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, view->grab().toImage().convertToFormat(QImage::Format_RGB32));

    clickAt(placed.center(), 1);
    ASSERT_TRUE(waitFor([this] { return isOpenAndActive(); }));
    EXPECT_NE(navigation->timerViewController(), nullptr) << "the window opens on the timer screen";
    EXPECT_TRUE(view->isClicked());
    const QRect window = status->attachmentWindow()->frameGeometry();
    EXPECT_NEAR(window.top(), placed.bottom() + 1, 1) << "the main window hangs below the item";
    EXPECT_TRUE(screen.contains(window));

    clickAt(placed.center(), 1);
    EXPECT_TRUE(waitFor([this] { return !status->appIsActive(); })) << "a second click closes it";
}

} // namespace
