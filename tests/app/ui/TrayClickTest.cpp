/*
 * Drives the status item from outside the application: xdotool sends real clicks, and the tests
 * read back what the X server or a panel host then shows. The fixture builds the navigation and
 * the item, ties application activation to the notifications and installs the item; free helpers
 * turn screen pixels and panel output into values to compare. Results arrive through the event
 * loop, so the checks mostly poll with waitFor instead of looking once. The three test names share
 * one fixture class but need different surroundings: an XEmbed tray, no tray, or a
 * StatusNotifierItem host.
 */
#include "app/ui/StatusItemView.h"
#include "controls/Tetherpane.h"
#include "controls/YUpGeometry.h"
#include "platform/desktop/Appearance.h"
#include "settings/KTAppSettings.h"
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
#include <cstdlib>
#include <map>

namespace {

// On a real X server with a window manager (openbox) and, as the test's script chooses, a tray
// (trayer): the item is clicked with xdotool as a user would.
class XvfbStatusItemTest : public NavigationFixture {
  protected:
    // The navigation comes first, then the item. The activation handler is connected before
    // install(), so no state change that follows the installation is missed.
    XvfbStatusItemTest() {
        makeNavigation();
        makeStatusItem();
        // As the application wires the activation: resigning hides the window first.
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, status.get(),
                         [this](Qt::ApplicationState state) {
                             auto& center = NotificationCenter::defaultCenter();
                             // Every state other than active counts as resigning, so inactive,
                             // hidden and suspended all hide the window.
                             if (state == Qt::ApplicationActive) {
                                 center.post(AppDelegate::kDidBecomeActiveNotification);
                             } else {
                                 status->hideWindow();
                                 center.post(AppDelegate::kDidResignActiveNotification);
                             }
                         });
        status->install();
    }

    // Takes desktop coordinates. The move and the click go out in one xdotool call, so the click
    // lands where the pointer has just been put. Button 1 is the left one, 3 the right one.
    static void clickAt(QPoint point, int button) {
        xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                 QStringLiteral("click"), QString::number(button)});
    }
    // The geometry is read anew for each click, so a tray that has moved the icon in the meantime
    // is still hit.
    void clickIcon(int button) { clickAt(status->trayIcon()->geometry().center(), button); }
    // Both sides must agree: the item's own flag and the state Qt has learned from the window
    // system, which can lag behind it.
    bool isOpenAndActive() const {
        return status->appIsActive() && QGuiApplication::applicationState() == Qt::ApplicationActive;
    }
    // The arrow's tip on the desktop: the outline's highest point (y-up window coordinates).
    QPointF arrowTip() const {
        // The cast is unchecked and the pointer is used at once, so call this while the window is
        // open.
        auto* window = static_cast<Tetherpane*>(status->attachmentWindow());
        const QPainterPath outline = window->geometryModel().path(TetherpaneGeometry::Part::Outline);
        // Starts far below any real point, so the first element already replaces it. Among equally
        // high points the first one is kept.
        QPointF tip(0, -1e9);
        for (int i = 0; i < outline.elementCount(); ++i)
            if (outline.elementAt(i).y > tip.y()) tip = outline.elementAt(i);
        // The flip needs the window's height: the highest y in y-up coordinates becomes the
        // smallest y in Qt's. Adding the window's top left then moves the point from the window to
        // the desktop.
        const QPointF inWindow = YUpGeometry::toQt(tip, window->height());
        return window->geometry().topLeft() + inWindow;
    }
};

using TrayClickTest = XvfbStatusItemTest;
using NoTrayTest = XvfbStatusItemTest;
using StatusNotifierTest = XvfbStatusItemTest;

// How the tray shows an image: the share of the pixels the image covers opaquely that the screen
// shows otherwise, and the height of the near-white figures among them.
struct Shown {
    // The defaults stand for a failed comparison: everything wrong and no figures seen.
    double wrong = 1;
    int figuresHeight = 0;
};
Shown compare(const QImage& screen, const QImage& image) {
    if (screen.size() != image.size() || image.isNull()) return {};
    // The rows start crossed over, top past the last row and bottom before the first, so bottom <
    // top still holds at the end if no near-white pixel was met.
    int opaque = 0, wrong = 0, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor want = image.pixelColor(x, y), got = screen.pixelColor(x, y);
            // A translucent pixel blends with whatever the tray has behind it, so its colour on
            // the screen says nothing about the image.
            if (want.alpha() < 255) continue;
            ++opaque;
            // The condition adds 0 or 1. Each channel may be off by up to 24; one channel off by
            // 25 makes the pixel wrong.
            wrong += std::abs(want.red() - got.red()) > 24 || std::abs(want.green() - got.green()) > 24 ||
                     std::abs(want.blue() - got.blue()) > 24;
            // This looks at the screen alone, so near-white pixels count whether or not the image
            // wanted them there.
            if (got.red() > 230 && got.green() > 230 && got.blue() > 230) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    // An image without opaque pixels counts as wholly wrong, which also avoids dividing by zero.
    // Both end rows belong to the height: near-white rows from 5 to 14 give 14 - 5 + 1 = 10.
    return {opaque ? double(wrong) / opaque : 1, bottom < top ? 0 : bottom - top + 1};
}


// What a StatusNotifierItem panel reads of the registered item over the session bus, by the
// host script the test's script runs (nothing when it reads nothing).
struct PanelItem {
    QString status, toolTip;
    std::map<int, QImage> icons; // by width
};
// Runs the host once and parses its output line by line, each line a key, a space and a value. A
// script that fails to start or prints nothing yields an empty PanelItem, which callers see as a
// missing icon.
PanelItem panelItem() {
    QProcess reader;
    // The script's path comes from the environment, so the variable must be set before the test
    // runs.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("TRELLUNE_SNI_HOST"), QStringLiteral("read")});
    // The item answers from this thread's event loop, so the wait must keep it turning.
    if (!waitFor([&reader] { return reader.state() == QProcess::NotRunning; })) reader.kill();
    PanelItem item;
    for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
        // Only the first space separates key from value, so a tool tip keeps its own spaces.
        // Without the check for a missing space, mid(0) would hand back the whole line as the
        // value.
        const int space = line.indexOf(' ');
        const QByteArray key = line.left(space), rest = space < 0 ? QByteArray() : line.mid(space + 1);
        if (key == "status") item.status = QString::fromUtf8(rest);
        if (key == "tooltip") item.toolTip = QString::fromUtf8(rest);
        const QList<QByteArray> fields = rest.split(' ');
        // A pixmap line has three fields: width, height and the pixels in hexadecimal.
        if (key != "pixmap" || fields.size() != 3) continue;
        const int width = fields[0].toInt(), height = fields[1].toInt();
        const QByteArray argb = QByteArray::fromHex(fields[2]);
        // Four bytes per pixel are required, so a 22 by 22 pixmap must decode to 1936 bytes. A
        // line cut short by the kill above fails here, and the loop below can't read past the end.
        if (width <= 0 || argb.size() != qsizetype(width) * height * 4) continue;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int i = 0; i < width * height; ++i) {
            // The bytes of a pixel come as alpha, red, green, blue. The cast to quint8 keeps
            // values above 127 from turning negative.
            const auto byte = [&argb, i](int k) { return quint8(argb[i * 4 + k]); };
            // Pixels run row by row: at width 22, index 23 is x 1, y 1.
            image.setPixel(i % width, i / width, qRgba(byte(1), byte(2), byte(3), byte(0)));
        }
        item.icons[width] = image;
    }
    return item;
}

TEST_F(TrayClickTest, ClicksOnTheTrayIconOpenCloseAndRunTheTimer) {
    ASSERT_NE(status->trayIcon(), nullptr) << "no tray";
    // The tray places and sizes the icon in steps (the script's tray sits at the right end, off
    // the origin): the icon is in place once its geometry has held for half a second.
    QRect placed;
    // The deadline starts again at each change of geometry, so it expires only after 500 ms
    // without one. An icon still at x 0 is not accepted however long it rests.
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
    // QRectF is used because QRect's integer edges would be off: for y 0 and height 24,
    // QRect::bottom() is 23 while QRectF gives 24, the edge the arrow should touch.
    EXPECT_NEAR(tip.x(), QRectF(icon).center().x(), 1.0);
    EXPECT_NEAR(tip.y(), QRectF(icon).bottom(), 1.0);

    clickIcon(1);
    EXPECT_TRUE(waitFor([this] { return !status->appIsActive(); }));
    // The closing has been seen, but a late activation could still be queued. These rounds, up to
    // 50 ms each, let it arrive before the check.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(status->appIsActive()) << "the click that closed the window must not open it again";

    // The right click acts on the timer without opening the window, which is still closed from the
    // step before.
    clickIcon(3);
    ASSERT_TRUE(waitFor([this] { return timer().completionState() == ZKTimerState::Running; }));
    EXPECT_FALSE(status->appIsActive());
    EXPECT_EQ(count("storage.synchronize"), 2) << "the first load's sync, then the right click's";

    // The window is opened again so that the switch to another window has something to hide.
    clickIcon(1);
    ASSERT_TRUE(waitFor(isOpenAndActive));
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("another window")});
    // Activated as a user's click would: a window manager may hold back focus from a new window.
    xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--class"), QStringLiteral("Xmessage"), QStringLiteral("windowactivate"),
             QStringLiteral("--sync")});
    EXPECT_TRUE(waitFor([this] { return !status->appIsActive(); })) << "activating another window hides it";
    // The process is ended and waited for here, so the QProcess is not destroyed while its program
    // still runs.
    other.kill();
    other.waitForFinished();
}

// Run by the script without a tray.
TEST_F(NoTrayTest, TheFallbackWindowSitsTopRightAboveOthersDrawnAsTheItemAndOpensThePanel) {
    ASSERT_EQ(status->trayIcon(), nullptr) << "a tray answered";
    StatusItemView* view = status->fallbackView();
    ASSERT_NE(view, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Being visible is not enough: the window must also be exposed, so that it has been drawn, and
    // the window manager must have left it in the corner.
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
    // Blocking is fine here, unlike in panelItem(): the X server answers xprop, not this process.
    ASSERT_TRUE(xprop.waitForFinished());
    EXPECT_TRUE(xprop.readAllStandardOutput().contains("_NET_WM_STATE_ABOVE")) << "not kept above others";

    // What the X server shows there is the item's own drawing.
    const QRect placed = view->geometry();
    // Window 0 is the whole screen, so this captures whatever lies on top at that place. Both
    // images drop their alpha through RGB32, and the comparison is exact, without the tolerance of
    // compare().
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
    // QRect::bottom() is the last row inside the item, so the first row below it is one further:
    // for y 0 and height 22 the window belongs at 22, give or take 1.
    EXPECT_NEAR(window.top(), placed.bottom() + 1, 1) << "the main window hangs below the item";
    EXPECT_TRUE(screen.contains(window));

    clickAt(placed.center(), 1);
    EXPECT_TRUE(waitFor([this] { return !status->appIsActive(); })) << "a second click closes it";
}

// Run by the script beside the XEmbed tray: what the X server shows in the tray is the image.
TEST_F(TrayClickTest, TheTrayShowsTheMinutesLeftWhileTheSettingIsOnAndChangesOncePerMinute) {
    ASSERT_NE(status->trayIcon(), nullptr) << "no tray";
    // A first position is enough here, without the wait for rest, because shown() reads the
    // geometry again on each poll.
    ASSERT_TRUE(waitFor([this] { return status->trayIcon()->geometry().x() > 0; }));
    // The screen where the icon is, and the icon's image at that size.
    const auto shown = [this] {
        const QRect icon = status->trayIcon()->geometry();
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(0, icon.x(), icon.y(), icon.width(), icon.height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32);
        // The tray paints the icon's nearest size centred in its place.
        const QImage image =
            status->trayIcon()->icon().pixmap(icon.size()).toImage().convertToFormat(QImage::Format_ARGB32);
        // QIcon never returns a pixmap larger than asked for, so the offset is not negative: a 22
        // px image in a 24 px place starts at 1.
        const QPoint at((icon.width() - image.width()) / 2, (icon.height() - image.height()) / 2);
        return compare(screen.copy(QRect(at, image.size())), image);
    };
    settings().setShowTimerInStatusBarOSX(true);
    startInterval(false);
    scheduler.advance(61);
    ASSERT_EQ(status->state().minutesLeft(), QStringLiteral("23"));
    Shown seen;
    // Passing depends on the figures' height alone; the wrong share serves the message. In a place
    // 24 px high, 0.4 asks for at least 10 rows of near-white.
    EXPECT_TRUE(waitFor([&] {
        seen = shown();
        return seen.figuresHeight >= status->trayIcon()->geometry().height() * 0.4;
    })) << "the tray shows " << seen.wrong * 100 << "% otherwise, figures " << seen.figuresHeight << " px high";

    // The cache key changes when the icon is replaced or altered, so an equal key shows that the
    // same image is still set.
    const qint64 drawn = status->trayIcon()->icon().cacheKey();
    // Twenty steps of half a second go from 61 to 71 seconds, within the same minute. The 60
    // seconds after that cross into the next one.
    for (int i = 0; i < 20; ++i)
        scheduler.advance(0.5);
    EXPECT_EQ(status->trayIcon()->icon().cacheKey(), drawn) << "the seconds redrew the tray's image";
    scheduler.advance(60);
    EXPECT_NE(status->trayIcon()->icon().cacheKey(), drawn) << "the next minute is not drawn";

    settings().setShowTimerInStatusBarOSX(false);
    scheduler.advance(0.5);
    EXPECT_TRUE(waitFor([&] {
        seen = shown();
        // Zero means no near-white pixel at all under the image's opaque part, so this also relies
        // on the plain icon having none.
        return seen.figuresHeight == 0;
    })) << "figures " << seen.figuresHeight << " px high with the setting off";
}

// Run by the script with a StatusNotifierItem host on a private bus and no XEmbed tray.
TEST_F(StatusNotifierTest, ThePanelReadsTheMinutesLeftInTheItemsIconPixmapOnlyWhileTheyAreShown) {
    ASSERT_NE(status->trayIcon(), nullptr) << "the StatusNotifierItem host was not found";
    const bool dark = Appearance::instance().isDark();
    const auto image = [](const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); };
    // Each poll runs the host afresh and overwrites item, so the checks after a call look at the
    // last reading. The count(22) test comes first because operator[] would insert an empty image
    // for a missing width.
    const auto reads = [](PanelItem& item, const QImage& want) {
        return waitFor([&] {
            item = panelItem();
            return item.icons.count(22) && differingShare(item.icons[22], want) < 0.01;
        });
    };
    PanelItem item;
    settings().setShowTimerInStatusBarOSX(true);
    // The setting alone shows nothing: an idle item has no text, so the plain icon is expected
    // although the setting is on.
    ASSERT_TRUE(status->state().text.isEmpty());
    EXPECT_TRUE(reads(item, image(statusItemTrayIcon(status->state(), dark, 22))))
        << "idle, the panel reads " << item.icons.size() << " pixmaps, none of them the plain icon at 22 px";
    EXPECT_EQ(item.status, QStringLiteral("Active"));

    startInterval(false);
    scheduler.advance(61);
    ASSERT_EQ(status->state().minutesLeft(), QStringLiteral("23"));
    const QImage figures = image(statusItemTrayIcon(status->state(), dark, 22));
    const QImage plainWork = image(statusItemIcon(StatusItemState::Icon::Work, status->state().isTemplate, dark, 22));
    // The figures must change more than 5% of the icon, well above the 1% that reads() lets pass;
    // otherwise a panel still showing the plain icon could satisfy the next check.
    ASSERT_GT(differingShare(figures, plainWork), 0.05) << "the figures drawn are no different from the icon";
    EXPECT_TRUE(reads(item, figures)) << "the panel reads " << item.icons.size()
                                      << " pixmaps, none of them the minutes at 22 px";
    EXPECT_EQ(item.toolTip, status->state().text);

    scheduler.advance(60);
    ASSERT_EQ(status->state().minutesLeft(), QStringLiteral("22"));
    EXPECT_TRUE(reads(item, image(statusItemTrayIcon(status->state(), dark, 22)))) << "the next minute is not read";

    settings().setShowTimerInStatusBarOSX(false);
    scheduler.advance(0.5);
    // The interval is still running, so the work icon stays and just the text goes. The tool tip
    // then falls back to a fixed title.
    ASSERT_EQ(status->state().icon, StatusItemState::Icon::Work);
    ASSERT_TRUE(status->state().text.isEmpty());
    EXPECT_TRUE(reads(item, image(statusItemTrayIcon(status->state(), dark, 22))))
        << "the panel still reads figures with the setting off";
    EXPECT_EQ(item.toolTip, QStringLiteral("Trellune Pro"));
}

} // namespace
