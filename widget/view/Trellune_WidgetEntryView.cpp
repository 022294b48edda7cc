/*
 * Paints one timeline entry in a fixed square and keeps its countdown current. setEntry stores the
 * entry, asks for a repaint and, for a running entry, starts a one-shot timer; each timeout
 * repaints and plans the next from the clock until the end date is reached. Painting and link()
 * both take their action from WidgetLinks::actionFor, so the symbol drawn and the link opened
 * belong together. Nothing is painted before the first entry.
 */
#include "widget/view/Trellune_WidgetEntryView.h"

#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "util/ZKDate.h"
#include "widget/TimeText.h"
#include "widget/WidgetLinks.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

const QString kCatalogue = QStringLiteral(":/widget/colors.json");

QFont systemFont(double pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

// The symbols, drawn in a 16 × 16 box.
QPainterPath symbolPath(const std::string& name) {
    QPainterPath path;
    if (name == "pause") {
        path.addRoundedRect(QRectF(3, 2, 3.5, 12), 1, 1);
        path.addRoundedRect(QRectF(9.5, 2, 3.5, 12), 1, 1);
    } else if (name == "multiply") {
        // The cross is two open lines with no area to fill, so the stroker turns them into an
        // outline that fillPath can fill.
        QPainterPath cross;
        cross.moveTo(3, 3);
        cross.lineTo(13, 13);
        cross.moveTo(13, 3);
        cross.lineTo(3, 13);
        QPainterPathStroker stroker;
        stroker.setWidth(2.2);
        stroker.setCapStyle(Qt::RoundCap);
        path = stroker.createStroke(cross);
    } else {
        path.moveTo(4, 2);
        path.lineTo(14, 8);
        path.lineTo(4, 14);
        path.closeSubpath();
    }
    return path;
}

// One line in `rect`: shrunk down to 75 % when too wide, then cut in the middle.
void drawTitle(QPainter& painter, const QRectF& rect, const QString& title) {
    QFont font = systemFont(16);
    const double wide = QFontMetricsF(font).horizontalAdvance(title);
    // In a width of 138, a title 160 wide gets floor(13.8) = 13 pixels; one 200 wide would get 11,
    // is held at 12 and may then be elided.
    if (wide > rect.width())
        font.setPixelSize(int(std::max(16 * 0.75, std::floor(16 * rect.width() / wide))));
    painter.setFont(font);
    const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideMiddle, rect.width());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

// The time fills at most the ring's inside: shrunk to fit, never cut.
void drawTime(QPainter& painter, const QRectF& rect, const QString& text) {
    QFont font = systemFont(26, QFont::Light);
    const double wide = QFontMetricsF(font).horizontalAdvance(text);
    // Text 100 wide in a width of 80 gets floor(20.8) = 20 pixels.
    if (wide > rect.width()) font.setPixelSize(std::max(1, int(std::floor(26 * rect.width() / wide))));
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

QString dayCount(const SimpleEntry& entry) {
    QString text = localized("Today %lld/%lld");
    // Each pass fills the first placeholder left, so 3 of 8 gives "Today 3/8" untranslated; a text
    // lacking a placeholder just loses that number.
    for (std::int64_t value : {entry.completedIntervals, entry.targetIntervals}) {
        const auto at = text.indexOf(QLatin1String("%lld"));
        if (at >= 0) text.replace(at, 4, QString::number(value));
    }
    return text;
}

} // namespace

Trellune_WidgetEntryView::Trellune_WidgetEntryView(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSide, kSide);
    tick_.setSingleShot(true);
    // The repaint is unconditional, so the last tick still draws the finished state although
    // scheduleTick then starts no further one.
    connect(&tick_, &QTimer::timeout, this, [this] {
        update();
        scheduleTick();
    });
}

void Trellune_WidgetEntryView::setEntry(const SimpleEntry& entry) {
    entry_ = entry;
    update();
    scheduleTick();
}

std::string Trellune_WidgetEntryView::link() const {
    return entry_ ? WidgetLinks::actionFor(entry_->isActive, entry_->isRest).link : std::string();
}

void Trellune_WidgetEntryView::scheduleTick() {
    // Drops a tick left from the previous entry, since the new one may not be running.
    tick_.stop();
    if (!entry_ || !entry_->isActive || !entry_->endDate) return;
    const double left = *entry_->endDate - ZKDate::date();
    if (left <= 0) return; // 0:00 from now on
    // Just after the next whole second to the end, when the rounded-up text changes.
    const double untilChange = left - std::ceil(left) + 1.0;
    // With 12.3 seconds left, untilChange is 12.3 - 13 + 1 = 0.3 and the timer runs about 305 ms;
    // with exactly 12 left it is a full second. The extra 5 ms put the repaint past the change,
    // not on its edge.
    tick_.start(int(std::ceil(std::min(untilChange, 1.0) * 1000)) + 5);
}

void Trellune_WidgetEntryView::paintEvent(QPaintEvent*) {
    if (!entry_) return;
    QPainter painter(this);
    paintEntry(painter, *entry_, ZKDate::date(), Appearance::instance().isDark());
}

void Trellune_WidgetEntryView::paintEntry(QPainter& painter, const SimpleEntry& entry, double now,
                                          bool desktopDark) {
    const bool dark = entry.appearance == 2 ? true : entry.appearance == 1 ? false : desktopDark;
    const auto action = WidgetLinks::actionFor(entry.isActive, entry.isRest);
    const QColor label = colorNamedInCatalogue(kCatalogue, "labels_color", dark, Qt::gray);
    QColor state = colorNamedInCatalogue(kCatalogue, action.stateColour, dark, Qt::red);
    const QColor background = colorNamedInCatalogue(kCatalogue, "WidgetBackground", dark, Qt::white);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, kSide, kSide), background);

    // The column, top to bottom: title (or an 18-point gap), free space, the 90-point ring, free
    // space (or a 10-point gap), the day count 9 points above the bottom. The free space is
    // shared equally above and below the ring.
    const bool hasTitle = !entry.taskTitle.empty();
    const double countTop = kSide - 9 - 22;
    // countTop is 139. With a title the 18 spare points split 9 and 9, so the ring starts at 40;
    // without one all 21 go above it, and it starts at 39 and ends 10 above the count.
    const double ringTop = hasTitle ? 31 + (countTop - 31 - 90) / 2 : 18 + (countTop - 10 - 90 - 18);
    const QRectF ring((kSide - 90) / 2.0, ringTop, 90, 90);

    painter.setPen(label);
    if (hasTitle) drawTitle(painter, QRectF(16, 9, kSide - 32, 22), QString::fromStdString(entry.taskTitle));

    QColor ringColour = state;
    ringColour.setAlphaF(0.93f);
    QPen pen(ringColour, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);

    // Five points in on each side leave 80 × 80, with the time at 14 to 46 and the symbol at 56 to
    // 72 from its top.
    const QRectF inside = ring.adjusted(5, 5, -5, -5);
    painter.setPen(state);
    drawTime(painter, QRectF(inside.left(), inside.top() + 14, inside.width(), 32),
             QString::fromStdString(TimeText::forEntry(entry, now)));
    // The shift to the symbol's box must be undone before the day count, which is placed in the
    // widget's own coordinates.
    painter.save();
    painter.translate(inside.center().x() - 8, inside.top() + 56);
    painter.fillPath(symbolPath(action.symbol), state);
    painter.restore();

    painter.setPen(label);
    painter.setFont(systemFont(16));
    painter.drawText(QRectF(0, countTop, kSide, 22), Qt::AlignCenter | Qt::TextSingleLine, dayCount(entry));
    painter.restore();
}
