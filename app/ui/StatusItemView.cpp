/*
 * Turns the timer into a small value, StatusItemState, and paints it in two ways: as a tray pixmap
 * with whole minutes, and as a widget with minutes and seconds beside the icon. Both draw the same
 * fruit through paintStatusItemIcon, which also makes the application icon. The widget keeps the
 * last state and repaints only when it differs, so it can be given a state on every tick.
 */
#include "app/ui/StatusItemView.h"

#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "timer/KTPomodoroTimer.h"

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

// Without a timer the default state is returned. The icon depends on whether the timer runs, the
// text on whether time has gone, so a paused interval keeps its text with the idle icon.
StatusItemState StatusItemState::of(const KTPomodoroTimer* timer, bool showTimer) {
    StatusItemState state;
    if (!timer) return state;
    if (timer->completionState() == ZKTimerState::Running) {
        state.icon = timer->isRest() ? Icon::Break : Icon::Work;
        state.isTemplate = false;
    }
    const double left = timer->timeIntervalToEnd();
    // An interval still at its full length shows no time. Otherwise 1499.7 s is cut to 1499 and
    // gives 24:59, and -3.2 s gives 00:00. Minutes do not roll over into hours: 3900 s gives
    // 65:00.
    if (left != timer->duration() && showTimer) {
        // A tick after a sleep can find the end already past.
        const long long seconds = std::max(0LL, static_cast<long long>(std::trunc(left)));
        state.width = kTimerWidth;
        state.text = QString::asprintf("%02lld:%02lld", seconds / 60, seconds % 60);
    }
    return state;
}

QString StatusItemState::minutesLeft() const {
    if (text.isEmpty()) return {};
    // Going through a number drops the leading zero: 05:30 gives 5. In the last minute this is 0,
    // which is still not empty, so the badge stays.
    return QString::number(text.section(QLatin1Char(':'), 0, 0).toLongLong());
}

QPixmap statusItemTrayIcon(const StatusItemState& state, bool dark, int side) {
    const QString minutes = state.minutesLeft();
    if (minutes.isEmpty()) return statusItemIcon(state.icon, state.isTemplate, dark, side);
    // Grey remains for a timer that has time left but is not running.
    QColor badge = dark ? colorWithHEX(0x8E8E93) : colorWithHEX(0x5A5A5F);
    if (state.icon == StatusItemState::Icon::Work) badge = colorWithHEX(0xD7412B);
    if (state.icon == StatusItemState::Icon::Break) badge = colorWithHEX(0x2E8F57);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge);
    painter.drawRoundedRect(QRectF(0, 0, side, side), side * 0.22, side * 0.22);
    // The figures as tall as the badge allows: narrowed first, made smaller only when narrowing
    // (to 60 %) is not enough.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(std::max(1, int(side * 0.78)));
    // At side 22 the font is 17 pixels and the room 20.68. Figures 29.5 wide are stretched to 70
    // %. At 41.36 wide, 50 % would be needed but 60 % is the floor, leaving about 24.8, so the
    // second measurement brings the font down to 14 pixels.
    const qreal room = side * 0.94;
    if (const qreal wide = QFontMetricsF(font).horizontalAdvance(minutes); wide > room)
        font.setStretch(std::max(60, int(100 * room / wide)));
    if (const qreal wide = QFontMetricsF(font).horizontalAdvance(minutes); wide > room)
        font.setPixelSize(std::max(1, int(font.pixelSize() * room / wide)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, minutes);
    return pixmap;
}

QPixmap statusItemIcon(StatusItemState::Icon icon, bool isTemplate, bool dark, int side) {
    QPixmap pixmap(side, side);
    // A new QPixmap has undefined content, so it is cleared before painting on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintStatusItemIcon(painter, icon, isTemplate, dark, side);
    return pixmap;
}

void paintStatusItemIcon(QPainter& painter, StatusItemState::Icon icon, bool isTemplate, bool dark, qreal side) {
    QColor colour;
    if (isTemplate)
        colour = dark ? Qt::white : Qt::black;
    else
        colour = icon == StatusItemState::Icon::Break ? colorWithHEX(0x4CB275) : colorWithHEX(0xE5533D);
    // The caller's pen, brush and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A round fruit with a leaf: the ring alone when idle, filled while an interval runs.
    const qreal s = side;
    const QRectF body(s * 0.12, s * 0.22, s * 0.76, s * 0.70);
    if (isTemplate) {
        // The ring needs a minimum width to stay visible: side 16 would give 1.45 and gets 1.5,
        // side 22 gives 2.
        painter.setPen(QPen(colour, std::max(1.5, s / 11)));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    }
    painter.drawEllipse(body);
    QPainterPath leaf;
    leaf.moveTo(s * 0.5, s * 0.26);
    leaf.quadTo(s * 0.52, s * 0.06, s * 0.74, s * 0.08);
    leaf.quadTo(s * 0.66, s * 0.24, s * 0.5, s * 0.26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isTemplate ? colour : colorWithHEX(0x3A8F4B));
    painter.drawPath(leaf);
    painter.restore();
}

void paintApplicationIcon(QPainter& painter, qreal side) {
    // `dark` matters only for template icons, so the application icon looks the same in both
    // modes.
    paintStatusItemIcon(painter, StatusItemState::Icon::Work, false, false, side);
}

QIcon applicationIcon() {
    QIcon icon;
    for (int side : kApplicationIconSides) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintApplicationIcon(painter, side);
        // Painting has to be finished before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

StatusItemView::StatusItemView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setFixedSize(state_.width, kHeight);
}

void StatusItemView::setState(const StatusItemState& state) {
    if (state == state_) return;
    state_ = state;
    // The width differs with and without the time, and QtStatusItem reads it right after this to
    // keep the item at the screen's edge.
    setFixedSize(state_.width, kHeight);
    update();
}

void StatusItemView::setClicked(bool clicked) {
    if (clicked == clicked_) return;
    clicked_ = clicked;
    update();
}

void StatusItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool dark = Appearance::instance().isDark();
    QColor back = dark ? colorWithHEX(0x2B2B2B) : colorWithHEX(0xF2F2F2);
    if (clicked_) back = dark ? colorWithHEX(0x4A4A4A) : colorWithHEX(0x3D7BD9);
    painter.fillRect(rect(), back);
    // A clicked item has a dark or blue back even in light mode, so the icon and text turn white
    // there too.
    const bool light = dark || clicked_;
    // The icon's square sits at the right end, 4 points in from it.
    const int side = height();
    // With a height of 22 the icon is 16 wide and is drawn at x = width - 23, y = 3: a margin of 3
    // within its square, plus the 4 points at the end.
    const int iconSide = side - 6;
    const QPixmap icon = statusItemIcon(state_.icon, state_.isTemplate, light, iconSide);
    painter.drawPixmap(width() - side - 4 + (side - iconSide) / 2, (side - iconSide) / 2, icon);
    if (!state_.text.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(light ? Qt::white : Qt::black);
        // Right-aligned in a fixed box, so the text keeps its distance from the icon as digits
        // change.
        painter.drawText(QRect(0, 0, 51 - 4, height()), Qt::AlignVCenter | Qt::AlignRight, state_.text);
    }
}

// Sorts the buttons as the tray handler in QtStatusItem does, so both forms of the item react
// alike. Other buttons are ignored.
void StatusItemView::mousePressEvent(QMouseEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->button() == Qt::LeftButton && !ctrl)
        emit leftClicked();
    else if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton ||
             event->button() == Qt::MiddleButton)
        emit rightClicked();
}

void StatusItemView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    // Sent when the drag enters, not when it is dropped.
    emit fileDragged();
}
