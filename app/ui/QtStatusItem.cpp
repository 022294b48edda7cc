/*
 * Drives the status item and the window that hangs from it. A half-second tick reads the
 * controller's timer into a StatusItemState and passes it to the tray icon or the fallback view,
 * while clicks, file drags and the resign-active call end in toggleAttachedWindowAtPoint, which
 * hides a visible window, shows a kept one or builds the first. Delayed work is tied to one of two
 * tokens: alive_ for this object's life and placementWait_ for a pending opening, so dropping a
 * token cancels its calls. The controller is borrowed, and its view must be taken out of the
 * window before the window's widgets are destroyed.
 */
#include "app/ui/QtStatusItem.h"

#include "controls/Tetherpane.h"
#include "controls/ViewHelpers.h"
#include "controls/YUpGeometry.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "settings/KTAppSettings.h"
#include "shell/AppDelegate.h"
#include "shell/DelayedCall.h"
#include "sync/ZKTreeItemNetworkStorage.h"
#include "timer/KTPomodoroTimer.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {

constexpr double kRefreshInterval = 0.5;
constexpr double kTrayCheckInterval = 5;
constexpr int kTrayChecks = 12;
// In seconds, measured from the hide in hideWindow to the click that reaches leftClick.
constexpr double kClickAfterResignHide = 0.3;
constexpr double kPlacementCheckInterval = 0.1;
// Thirty waits of 0.1 s make 3 s at most before the window opens wherever the item is then.
constexpr int kPlacementChecks = 30;
constexpr double kHelpTipDelay = 1;
constexpr double kCardButtonDelay = 0.4;
// The timer screen lays itself out for this size.
constexpr QSize kMainWindowSize(320, 480);

const char* const kHelpTipKey = "ht_right_click";
const char* const kHideDetailsKey = "HideDetailsWnd";

// Each size is painted on its own instead of being scaled from one pixmap, so the minute figures
// are fitted to every size.
QIcon iconFor(const StatusItemState& state) {
    QIcon icon;
    const bool dark = Appearance::instance().isDark();
    for (int side : {16, 22, 24, 32, 48})
        icon.addPixmap(statusItemTrayIcon(state, dark, side));
    return icon;
}

// A point can lie on no screen, for example in a gap between monitors of different heights; the
// primary screen stands in then.
QScreen* screenAt(QPointF point) {
    QScreen* screen = QGuiApplication::screenAt(point.toPoint());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// A transient note: any click, on it or elsewhere in the application, closes it.
class HelpTip : public QLabel {
  public:
    HelpTip() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
        setTextFormat(Qt::PlainText);
        setText(localized(
            "\"Right click\" or \"Ctrl+Click\" the icon \nto quickly start, pause or skip interval"));
        setMargin(10);
        setAttribute(Qt::WA_DeleteOnClose);
        adjustSize();
        // The filter sits on the application, so presses on its other widgets are seen too.
        qApp->installEventFilter(this);
    }
    ~HelpTip() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Deletion on close is deferred, so another press can arrive before the tip is gone; the
        // visibility test keeps it from being closed twice. Returning false lets the click still
        // reach its target.
        if (isMouseButtonDown(event->type()) && isVisible()) close();
        return false;
    }
};

} // namespace

QtStatusItem::QtStatusItem(KTScreenFactory& screens, UserDefaults& defaults, QObject* parent)
    : QObject(parent), screens_(screens), defaults_(defaults) {
    // updateTimer compares states, and a state does not hold light or dark. Clearing iconShown_
    // forces the tray image to be drawn again for the new mode.
    connect(&Appearance::instance(), &Appearance::changed, this, [this] {
        applyColours();
        iconShown_ = false;
        updateTimer();
    });
    terminateObserver_ = NotificationCenter::defaultCenter().addObserver(
        AppDelegate::kWantsTerminateNotification, nullptr,
        [this](const Notification&) { placementWait_.reset(); });
    // This only ever sets the flag. It starts afresh in toggleAttachedWindowAtPoint when the
    // window is about to open.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (mainWindowHasKeyboard()) mainWindowHadKeyboard_ = true;
    });
}

// The tray icon is deleted here because, as a child, it would otherwise outlive the members its
// click handler uses. The controller's view is detached before backView_ goes, since a QWidget
// deletes its children.
QtStatusItem::~QtStatusItem() {
    NotificationCenter::defaultCenter().removeObserver(terminateObserver_);
    closeHelpTip();
    delete tray_;
    releaseControllerView();
}

void QtStatusItem::releaseControllerView() {
    // The controller's view belongs to the controller, not to the window that shows it.
    if (controller_ && controller_->view()) controller_->view()->setParent(nullptr);
}

// Setting the same controller again leaves its view inside the window. A null controller is
// allowed: updateTimer then shows the idle state.
void QtStatusItem::setNavigationController(KTNavigationController* controller) {
    if (controller != controller_) releaseControllerView();
    controller_ = controller;
    if (controller_) controller_->view()->resize(kMainWindowSize);
    updateTimer();
}

QSystemTrayIcon* QtStatusItem::trayIcon() const {
    return tray_;
}

QLabel* QtStatusItem::helpTip() const {
    return helpTip_;
}

// ---- The item ---------------------------------------------------------------------------------

void QtStatusItem::install() {
    // A second call must not start another repeating refresh.
    if (tray_ || fallback_) return;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        installTray();
    } else {
        showFallback();
        checkForTray(kTrayChecks);
    }
    Scheduler::main().repeat(kRefreshInterval, alive_, [this] { updateTimer(); });
    updateTimer();
}

// Hides the item but keeps the objects; they go with this object.
void QtStatusItem::remove() {
    if (tray_) tray_->hide();
    if (fallback_) fallback_->hide();
}

void QtStatusItem::installTray() {
    fallback_.reset();
    tray_ = new QSystemTrayIcon(this);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A second press soon after the first arrives as a double click: it is still a click.
        const bool press = reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
        // The activated signal carries no modifiers, so the Ctrl key is read from the keyboard at
        // this moment.
        if (press && !(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier))
            leftClick();
        else if (press || reason == QSystemTrayIcon::Context || reason == QSystemTrayIcon::MiddleClick)
            rightClick();
    });
    // Ticks with the fallback have already set iconShown_, though this new tray icon has no image.
    // Clearing it makes updateTimer set one before the icon is shown.
    iconShown_ = false;
    updateTimer();
    tray_->show();
}

// Each call waits first and then checks, passing on one check fewer. Starting from 12, the last
// check comes 60 s after install.
void QtStatusItem::checkForTray(int checksLeft) {
    postDelayedWhileAlive(alive_, kTrayCheckInterval, [this, checksLeft] {
        if (tray_) return;
        if (QSystemTrayIcon::isSystemTrayAvailable())
            installTray();
        else if (checksLeft > 1)
            checkForTray(checksLeft - 1);
    });
}

void QtStatusItem::showFallback() {
    fallback_ = std::make_unique<StatusItemView>();
    // The item must not take the keyboard, neither when it appears nor when it is clicked, or it
    // would pull the focus away from the window it controls.
    fallback_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus);
    fallback_->setAttribute(Qt::WA_ShowWithoutActivating);
    fallback_->setWindowTitle(QStringLiteral("Trellune Pro"));
    connect(fallback_.get(), &StatusItemView::leftClicked, this, &QtStatusItem::leftClick);
    connect(fallback_.get(), &StatusItemView::rightClicked, this, &QtStatusItem::rightClick);
    // Dragging a file over the item opens the main window, so the file can be carried on into it.
    // showWindow does nothing when the window is already open, so a drag never closes it.
    connect(fallback_.get(), &StatusItemView::fileDragged, this, &QtStatusItem::showWindow);
    fallback_->show();
}

// Runs on every tick and also straight after a change that should show at once. Without a
// controller or settings it falls back to a state with no text.
void QtStatusItem::updateTimer() {
    auto timer = controller_ ? controller_->currentTimer() : nullptr;
    auto* settings = controller_ ? controller_->settings() : nullptr;
    // The comparison needs the old state_, so it comes before the assignment. From 24:59 to 24:58
    // the minutes stay 24 and the image is kept; from 24:00 to 23:59 it is drawn again. The
    // tooltip still follows the seconds.
    const auto next = StatusItemState::of(timer.get(), settings && settings->showTimerInStatusBarOSX());
    // The tray's image shows whole minutes: it changes once a minute, not with every second.
    const bool iconChanged = !iconShown_ || next.icon != state_.icon || next.isTemplate != state_.isTemplate ||
                             next.minutesLeft() != state_.minutesLeft();
    state_ = next;
    if (tray_) {
        if (iconChanged) tray_->setIcon(iconFor(state_));
        const QString tip = state_.text.isEmpty() ? QStringLiteral("Trellune Pro") : state_.text;
        // Set on every tick otherwise, and each setting reaches the tray.
        if (tray_->toolTip() != tip) tray_->setToolTip(tip);
    }
    if (fallback_) {
        // The state goes in first because it sets the view's width, which the move below uses.
        // QRect::right() is the last pixel inside, hence the + 1: on a 1920 wide area starting at
        // 0, an 80 wide item lands at x 1840.
        fallback_->setState(state_);
        fallback_->setClicked(appIsActive());
        // Kept at the top right as its width changes.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        fallback_->move(available.right() + 1 - fallback_->width(), available.top());
    }
    iconShown_ = true;
}

// An injected source wins over the tray, and the tray over the fallback. The empty rectangle at
// the end fails isOnScreen, which sends attachmentWindowPosition to the cursor.
QRect QtStatusItem::itemGeometry() const {
    if (iconGeometrySource_) return iconGeometrySource_();
    if (tray_) return tray_->geometry();
    if (fallback_) return fallback_->frameGeometry();
    return {};
}

bool QtStatusItem::isOnScreen(QRect item) {
    // An icon the tray has not taken in yet reports its own unmapped window's place: the origin.
    return !item.isEmpty() && item.topLeft() != QPoint(0, 0) && QGuiApplication::screenAt(item.center());
}

// The anchor is the middle of the item's edge that faces the screen's centre. On a screen 1080
// high, an icon from y 0 to 24 has its centre at 12, above 540, so the anchor is at y 24 with side
// 1, the window below; an icon in the lower half gives its top edge and side 3. The point is
// returned in y-up coordinates, and helpTipPosition turns it back.
std::pair<QPointF, TetherpaneSide> QtStatusItem::attachmentWindowPosition() const {
    const QRect item = itemGeometry();
    const bool known = isOnScreen(item);
    const QRectF frame = known ? QRectF(item) : QRectF(QCursor::pos(), QSizeF(0, 0));
    const QPointF centre = frame.center();
    const bool upperHalf = centre.y() < QRectF(screenAt(centre)->geometry()).center().y();
    const QPointF anchor(centre.x(), upperHalf ? frame.bottom() : frame.top());
    return {YUpGeometry::screenFromQt(anchor), upperHalf ? 1 : 3};
}

// ---- Clicks -----------------------------------------------------------------------------------

void QtStatusItem::leftClick() {
    if (clickHandler_) clickHandler_();
    // The click decides from here on; a pending opening would otherwise toggle the window a second
    // time.
    placementWait_.reset();
    // If the resign hid the window at 10.00 s, a click at 10.12 s is swallowed, while one at 10.40
    // s opens it again. The stamp is cleared either way, so one hide swallows one click at most.
    const bool closedByThisClick =
        !appIsActive() && lastResignHide_ && Clock::now() - *lastResignHide_ < kClickAfterResignHide;
    lastResignHide_.reset();
    if (closedByThisClick) return;
    const auto [point, side] = attachmentWindowPosition();
    toggleAttachedWindowAtPoint(point, side);
}

void QtStatusItem::rightClick() {
    if (!controller_) return;
    controller_->startTimer();
    if (auto* storage = controller_->storage()) storage->synchronize();
    // Shows the new timer state at once instead of at the next tick.
    updateTimer();
}

void QtStatusItem::showWindow() {
    // A new token replaces the old one, so the checks of an earlier showWindow call stop and only
    // one chain runs.
    placementWait_ = std::make_shared<char>();
    showWindowWhenPlaced(kPlacementChecks, QRect());
}

void QtStatusItem::showWindowWhenPlaced(int checksLeft, QRect seen) {
    // Toggling a visible window would close it, and it may have been opened during the wait.
    if (appIsActive()) return;
    // Our own fallback window is placed at once; a tray moves its icon into place, so the place
    // counts once two checks agree.
    const QRect item = itemGeometry();
    // A kept window skips the wait. The first check has an empty `seen`, which cannot equal a
    // place on screen, so a tray icon needs at least two checks. When the checks run out, the
    // window opens with whatever place is known, or at the cursor.
    if (!attachedWindow_ && !fallback_ && checksLeft > 0 && !(isOnScreen(item) && item == seen)) {
        postDelayedWhileAlive(placementWait_, kPlacementCheckInterval,
                              [this, checksLeft, item] { showWindowWhenPlaced(checksLeft - 1, item); });
        return;
    }
    const auto [point, side] = attachmentWindowPosition();
    toggleAttachedWindowAtPoint(point, side);
}

void QtStatusItem::hideWindow() {
    // toggleAttachedWindowAtPoint hides only a visible window and would open a hidden one, so this
    // test must come first.
    if (!appIsActive() || !mainWindowHadKeyboard_) return;
    // leftClick reads this stamp to tell a click that caused the hide from a new one.
    lastResignHide_ = Clock::now();
    const auto [point, side] = attachmentWindowPosition();
    toggleAttachedWindowAtPoint(point, side);
}

// ---- The main window --------------------------------------------------------------------------

void QtStatusItem::toggleAttachedWindowAtPoint(QPointF point, TetherpaneSide side) {
    // The tray and a second start still reach us while the first opening's modal form is up; the
    // window shows once it is done.
    if (!controller_ || inFirstOpening_) return;
    // Ends editing while the window is still visible, since endEditing skips the main window's
    // fields once it is hidden.
    endEditing();
    NotificationCenter::defaultCenter().post(ZKTreeItemNetworkStorage::kDisplayingStateDidChangeNotification);
    // The window is about to open, so the record of having held the keyboard starts again; the
    // focus handler sets it once the window gets the focus.
    if (!appIsActive()) mainWindowHadKeyboard_ = mainWindowHasKeyboard();
    if (attachedWindow_ && attachedWindow_->isVisible()) {
        attachedWindow_->setPoint(point);
        attachedWindow_->hide();
        closeHelpTip();
    } else if (attachedWindow_) {
        attachedWindow_->moveToPoint(point);
        attachedWindow_->show();
        attachedWindow_->raise();
        attachedWindow_->activateWindow();
        controller_->updateTaskList();
    } else {
        createAttachedWindow(point, side);
    }
    if (fallback_) fallback_->setClicked(appIsActive());
}

// Builds the window around backView_, a plain holder of the content's size, so that the
// controller's view can later be taken out without touching the window itself.
void QtStatusItem::createAttachedWindow(QPointF point, TetherpaneSide side) {
    QWidget* content = controller_->view();
    backView_ = std::make_unique<QWidget>();
    backView_->resize(content->size());
    content->setParent(backView_.get());
    content->move(0, 0);
    content->show();
    attachedWindow_ = Tetherpane::create(backView_.get(), point, nullptr, side, 0);
    attachedWindow_->setWindowTitle(QStringLiteral("Trellune Pro"));
    attachedWindow_->setDrawHeaderFooter(false);
    attachedWindow_->setViewMargin(1);
    attachedWindow_->setBorderWidth(1);
    attachedWindow_->setCornerRadius(9);
    // The mode comes first, because the colours are looked up for the mode in force.
    applyAppearanceSettings();
    applyColours();
    // The exchange empties the member before the call, so the callback cannot run twice, and the
    // local copy keeps it alive while it runs.
    if (auto firstOpening = std::exchange(firstOpening_, nullptr)) {
        const std::weak_ptr<char> alive = alive_;
        inFirstOpening_ = true;
        firstOpening();
        // The callback may run its own event loop, in which this object can be destroyed. No
        // member may be touched before this test.
        if (alive.expired()) return;
        inFirstOpening_ = false;
    }
    attachedWindow_->show();
    attachedWindow_->raise();
    attachedWindow_->activateWindow();
    postDelayedWhileAlive(alive_, kHelpTipDelay, [this] { showHelpTips(); });
}

// Also called on appearance changes before the first opening, when there is no window to colour
// yet.
void QtStatusItem::applyColours() {
    if (!attachedWindow_) return;
    attachedWindow_->setBackgroundColor(colorNamed("main_back_color", Qt::white));
    attachedWindow_->setBorderColor(colorNamed("window_border_color", Qt::white));
    attachedWindow_->updateBackground();
}

void QtStatusItem::applyAppearanceSettings() {
    switch (KTAppSettings::appAppearance()) {
    case 0:
        Appearance::instance().setMode(Appearance::Mode::System);
        break;
    case 1:
        Appearance::instance().setMode(Appearance::Mode::Light);
        break;
    case 2:
        Appearance::instance().setMode(Appearance::Mode::Dark);
        break;
    // An unknown setting leaves the current mode as it is.
    default:
        break;
    }
}

void QtStatusItem::endEditing() {
    if (commentsController_) commentsController_->endEditing();
    if (!appIsActive()) return;
    if (QWidget* focus = attachedWindow_->focusWidget()) focus->clearFocus();
}

QWidget* QtStatusItem::attachmentWindow() {
    return attachedWindow_.get();
}

// Active here means that the main window is visible, whether or not it has the keyboard;
// mainWindowHasKeyboard answers that.
bool QtStatusItem::appIsActive() {
    return attachedWindow_ && attachedWindow_->isVisible();
}

bool QtStatusItem::mainWindowHasKeyboard() {
    const QWindow* focus = QGuiApplication::focusWindow();
    // windowHandle() is null until the native window exists, so a null focus window is ruled out
    // first; otherwise two nulls would count as a match.
    return focus && attachedWindow_ && focus == attachedWindow_->windowHandle();
}

// ---- Help tip ---------------------------------------------------------------------------------

void QtStatusItem::showHelpTips() {
    if (defaults_.boolForKey(kHelpTipKey)) return;
    // Stored before the tip is shown, so it does not come back at later openings or starts.
    defaults_.setBoolForKey(true, kHelpTipKey);
    defaults_.synchronize();
    closeHelpTip();
    helpTip_ = new HelpTip;
    helpTip_->move(helpTipPosition(helpTip_->size()));
    helpTip_->show();
}

QPoint QtStatusItem::helpTipPosition(QSize tip) const {
    constexpr int kGap = 6;
    const auto [point, side] = attachmentWindowPosition();
    const QPointF anchor = YUpGeometry::screenToQt(point);
    const QRect screen = screenAt(anchor)->availableGeometry();
    // Keeps the tip inside the available area. std::clamp requires its upper bound not to be below
    // the lower one, so a tip larger than the screen is pinned to the left or top edge.
    const auto onScreen = [&screen, tip](int x, int y) {
        return QPoint(
            std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - tip.width())),
            std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - tip.height())));
    };
    if (!attachedWindow_ || !attachedWindow_->isVisible()) {
        const int y = side == 1 ? int(anchor.y()) + kGap : int(anchor.y()) - tip.height() - kGap;
        return onScreen(int(anchor.x()) - tip.width() / 2, y);
    }
    // Under the icon it would cover the top of the main window and its buttons: beside the
    // window instead, level with its end at the icon, on the side with room.
    const QRect window = attachedWindow_->frameGeometry();
    // For a window at x 100 and 320 wide with a tip 200 wide, the left place would be 100 - 6 -
    // 200 = -106. On a screen starting at 0 that does not fit, so the tip goes to x 426 on the
    // right.
    const int y = side == 1 ? window.top() : window.bottom() + 1 - tip.height();
    const int left = window.left() - kGap - tip.width();
    return onScreen(left >= screen.left() ? left : window.right() + 1 + kGap, y);
}

void QtStatusItem::closeHelpTip() {
    if (helpTip_) helpTip_->close();
}

// ---- Details window ---------------------------------------------------------------------------

KTDetailsWindow* QtStatusItem::commentsController() {
    // Null until the main window has been built, since the details window needs it as parent. The
    // first call after that creates the details window, still to be shown by showHideInfoPanel.
    if (!attachedWindow_ || !controller_) return nullptr;
    if (!commentsController_) commentsController_ = screens_.makeCommentsViewController(*controller_);
    commentsController_->setParentWindow(attachedWindow_.get());
    return commentsController_.get();
}

void QtStatusItem::showHideInfoPanel() {
    auto* details = commentsController();
    if (!details) return;
    const bool visible = details->isVisible();
    // `visible` is the state before the toggle, so the stored value is the one after it: an open
    // panel is about to hide, and true is stored under the hide key.
    defaults_.setBoolForKey(visible, kHideDetailsKey);
    defaults_.synchronize();
    auto* tasks = controller_->tasksViewController();
    if (visible) {
        details->hide();
    } else {
        // The task is set before showing, because a hidden panel is kept empty by
        // navigationControllerUpdateDetails.
        details->setTask(tasks ? tasks->selectedTaskId() : std::nullopt);
        details->show();
    }
    postDelayedWhileAlive(alive_, kCardButtonDelay, [this] {
        // The controller is read again because it may have been replaced or cleared during the
        // delay.
        if (auto* current = controller_ ? controller_->tasksViewController() : nullptr)
            current->updateTaskCardButton();
    });
    if (tasks) tasks->setFocusToTable();
}

void QtStatusItem::navigationControllerHideDetails() {
    if (navigationControllerIsShowDetails()) showHideInfoPanel();
}

bool QtStatusItem::navigationControllerIsShowDetails() {
    // Looks at the member directly, so that asking does not create the details window.
    return commentsController_ && commentsController_->isVisible();
}

void QtStatusItem::navigationControllerUpdateDetails() {
    auto* details = commentsController();
    if (!details) return;
    auto* tasks = controller_->tasksViewController();
    // A hidden panel, or one without a task list, gets no task.
    details->setTask(details->isVisible() && tasks ? tasks->selectedTaskId() : std::nullopt);
}
