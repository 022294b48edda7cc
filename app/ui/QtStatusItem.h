#pragma once

#include "app/ui/KTNavigationController.h"
#include "app/ui/StatusItemView.h"
#include "controls/TetherpaneGeometry.h"
#include "platform/foundation/ShellPorts.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class KTDetailsWindow;
class QLabel;
class QSystemTrayIcon;
class Tetherpane;
class UserDefaults;

// The status item and the attached main window it opens. The item is a tray icon when the desktop
// has a tray; otherwise (checked again every 5 s for a minute) a small always-on-top window at the
// top right of the screen, drawn as a StatusItemView. Every 0.5 s it shows the timer's state; a
// left click opens or closes the main window, a right, middle or Ctrl+left click is the timer's
// one button followed by a sync, and leaves the window as it was.
//
// The main window is a Tetherpane holding the navigation controller's view, made at its first
// opening and kept. It hangs below the icon when the icon is in the screen's upper half, above it
// otherwise, at the cursor when the tray does not tell where the icon is. At launch a tray may not
// have taken the icon in yet: the first opening waits (a few seconds at most) for the icon's place
// on the screen to settle; a click or a quit meanwhile ends the wait. Clicking the icon while
// the window is open first takes the focus from the window, which hides it (the application
// resigned active): a click under 300 ms after such a hide is therefore the click that closed it.
// A resign before the window has held the keyboard since it opened leaves it open: the keyboard
// left another of the application's windows before the click that opened it, reported only after.
//
// It also hosts the task details window beside the main window and shows the one-time help tip.
// Main thread only.
class QtStatusItem : public QObject,
                     public StatusPresenter,
                     public KTNavigationControllerDataSource,
                     public KTNavigationControllerDelegate {
    Q_OBJECT

  public:
    QtStatusItem(KTScreenFactory& screens, UserDefaults& defaults, QObject* parent = nullptr);
    ~QtStatusItem() override;

    // The controller whose timer it shows and whose view the main window holds; set once it exists
    // and cleared (or this item destroyed) before it goes.
    void setNavigationController(KTNavigationController* controller);

    // StatusPresenter
    void install() override;
    void remove() override;
    void showWindow() override;
    // On resigning active.
    void hideWindow() override;
    // The details window's editing always ends (it stores synchronously); the main window's while
    // it is shown.
    void endEditing() override;
    void setClickHandler(std::function<void()> handler) override { clickHandler_ = std::move(handler); }

    // Runs once, when the main window is first built and before it shows (the newsletter offer,
    // which may run a modal window).
    void setFirstOpening(std::function<void()> firstOpening) { firstOpening_ = std::move(firstOpening); }

    // Where the tray icon is, in place of asking the tray (tests).
    void setIconGeometrySource(std::function<QRect()> source) { iconGeometrySource_ = std::move(source); }

    // The clicks, as the tray or the fallback window report them.
    void leftClick();
    void rightClick();
    // Opens or closes the main window at the anchor point (y-up desktop coordinates).
    void toggleAttachedWindowAtPoint(QPointF point, TetherpaneSide side);
    // Where the main window hangs: the point and the side.
    std::pair<QPointF, TetherpaneSide> attachmentWindowPosition() const;

    // The refresh of the item.
    void updateTimer();
    const StatusItemState& state() const { return state_; }
    QSystemTrayIcon* trayIcon() const;
    StatusItemView* fallbackView() const { return fallback_.get(); }
    QLabel* helpTip() const;
    KTDetailsWindow* commentsController();

    // KTNavigationControllerDataSource (and StatusPresenter)
    QWidget* attachmentWindow() override;
    bool appIsActive() override;
    bool mainWindowHasKeyboard() override;

    // KTNavigationControllerDelegate
    void navigationControllerShowHideDetails() override { showHideInfoPanel(); }
    void navigationControllerHideDetails() override;
    bool navigationControllerIsShowDetails() override;
    void navigationControllerUpdateDetails() override;
    void applyAppearanceSettings() override;

    void showHideInfoPanel();

  private:
    void releaseControllerView();
    void installTray();
    void checkForTray(int checksLeft);
    void showFallback();
    // Opens the main window once the item's place has settled or after `checksLeft` checks;
    // `seen` is the place at the previous check. The checks run while `placementWait_` lives.
    void showWindowWhenPlaced(int checksLeft, QRect seen);
    void createAttachedWindow(QPointF point, TetherpaneSide side);
    void applyColours();
    void showHelpTips();
    // Where a help tip of that size goes on the desktop.
    QPoint helpTipPosition(QSize tip) const;
    void closeHelpTip();
    QRect itemGeometry() const;
    // Whether the item's geometry is a real place on a screen.
    static bool isOnScreen(QRect item);

    KTScreenFactory& screens_;
    UserDefaults& defaults_;
    KTNavigationController* controller_ = nullptr;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    // A click takes the window over from the first opening's wait, and a quit ends it.
    std::shared_ptr<char> placementWait_;
    std::uint64_t terminateObserver_ = 0;
    QPointer<QSystemTrayIcon> tray_;
    std::function<QRect()> iconGeometrySource_;
    std::function<void()> firstOpening_;
    std::function<void()> clickHandler_;
    bool inFirstOpening_ = false;
    std::unique_ptr<StatusItemView> fallback_;
    StatusItemState state_;
    bool iconShown_ = false;
    std::unique_ptr<QWidget> backView_;
    std::unique_ptr<Tetherpane> attachedWindow_;
    std::unique_ptr<KTDetailsWindow> commentsController_;
    QPointer<QLabel> helpTip_;
    std::optional<double> lastResignHide_;
    // Whether the main window has held the keyboard since it last opened.
    bool mainWindowHadKeyboard_ = false;
};
