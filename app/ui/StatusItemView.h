#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class KTPomodoroTimer;
class QPainter;

// What the status item shows for a timer: its icon, whether that icon is a template (drawn in the
// panel's text colour), the item's width and the time left. A timer under way (its time left
// differs from its length) shows "mm:ss" when the setting asks for it; minutes may pass 99, and a
// time already past reads 00:00.
struct StatusItemState {
    enum class Icon { Idle, Work, Break };
    Icon icon = Icon::Idle;
    bool isTemplate = true;
    int width = 29;
    QString text; // empty when no time is shown

    static constexpr int kIdleWidth = 29;
    static constexpr int kTimerWidth = 70;

    static StatusItemState of(const KTPomodoroTimer* timer, bool showTimer);
    // The whole minutes of the time shown, without leading zeros ("65:03" gives "65", "04:30"
    // gives "4"); empty when no time is shown.
    QString minutesLeft() const;
    bool operator==(const StatusItemState&) const = default;
};

// The icon drawn at `side` pixels: a template in black, or white when dark; colour otherwise.
QPixmap statusItemIcon(StatusItemState::Icon icon, bool isTemplate, bool dark, int side);
// The tray's image of a state at `side` pixels. A tray shows only an image, so with a time shown
// the whole minutes left fill it in bold white figures on a rounded badge of the icon's colour
// (grey while paused), legible on light and dark panels at 22 pixels; otherwise the plain icon.
QPixmap statusItemTrayIcon(const StatusItemState& state, bool dark, int side);
// The same drawing in the square of `side` at the painter's origin, on any paint device.
void paintStatusItemIcon(QPainter& painter, StatusItemState::Icon icon, bool isTemplate, bool dark, qreal side);

// The application's own icon (windows, menus, the desktop entry): the status item's icon of a
// running work interval, in colour.
void paintApplicationIcon(QPainter& painter, qreal side);
inline constexpr int kApplicationIconSides[] = {16, 22, 24, 32, 48, 64, 128, 256};
QIcon applicationIcon();

// The status item drawn in a small window of its own, for desktops without a tray: the time left
// on the left, the icon at the right end, highlighted while the main window is open. It takes
// clicks and file drags as the tray icon takes clicks.
class StatusItemView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kHeight = 24;

    explicit StatusItemView(QWidget* parent = nullptr);

    void setState(const StatusItemState& state);
    const StatusItemState& state() const { return state_; }
    // Highlighted while the main window is open.
    void setClicked(bool clicked);
    bool isClicked() const { return clicked_; }

  signals:
    void leftClicked();
    // Right, middle or Ctrl+left click.
    void rightClicked();
    // A file is dragged over the item.
    void fileDragged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

  private:
    StatusItemState state_;
    bool clicked_ = false;
};
