/*
 * Paints a flat bar with a centred title and an envelope drawn in code, and reports the mouse
 * press to a delegate. iconRect() and paintEvent() use the same font and the same localized title,
 * so the envelope's place follows the width of the translation. The pressed look is read from
 * isDown() at paint time.
 */
#include "services/ui/ZKSubscribeButton.h"

#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

constexpr double kIconSide = 22;

QFont titleFont() { return namedFont(QStringLiteral("HelveticaNeue-Light"), 16); }

// Our envelope: white on a dark badge, or on the pressed colour.
void paintEnvelope(QPainter& painter, const QRectF& rect, bool pressed) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(pressed ? colorWithHEX(0x0F84B7) : colorWithHEX(0x474B4F));
    painter.drawRoundedRect(rect, 5, 5);
    // The 22 by 22 badge leaves a letter of 12 by 8 after these margins.
    const QRectF letter = rect.adjusted(5, 7, -5, -7);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(letter);
    painter.drawPolyline(QPolygonF{letter.topLeft(), QPointF(letter.center().x(), letter.center().y() + 1),
                                   letter.topRight()});
}

} // namespace

ZKSubscribeButton::ZKSubscribeButton(QWidget* parent) : QAbstractButton(parent) {
    setText(subscribeTitle());
    setCursor(Qt::PointingHandCursor);
}

QString ZKSubscribeButton::subscribeTitle() {
    return QStringLiteral("  ") + localized("Subscribe to News & Offers");
}

QColor ZKSubscribeButton::titleColor(bool selected) {
    return selected ? colorNamed("nc_selected_button_title_color", colorWithHEX(0x0F84B7))
                    : colorNamed("nc_button_title_color", colorWithHEX(0x474B4F));
}

QRectF ZKSubscribeButton::iconRect() const {
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(subscribeTitle());
    // The centred title starts at width/2 - titleWidth/2. The icon goes one side further left,
    // then 5 back over the title's two leading spaces. For a bar 400 wide and a title of 200: 200
    // - 100 - 22 + 5 = 83, so the icon ends at 105, 5 past the title's start.
    const double x = width() / 2.0 - titleWidth / 2 - kIconSide + 5;
    return {std::floor(x), std::floor((height() - kIconSide) / 2), kIconSide, kIconSide};
}

void ZKSubscribeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colorNamed("nc_subscribe_button_color", colorWithHEX(0xF3F3F3)));
    painter.setRenderHint(QPainter::Antialiasing);
    paintEnvelope(painter, iconRect(), isDown());
    painter.setFont(titleFont());
    painter.setPen(titleColor(isDown()));
    painter.drawText(rect(), Qt::AlignCenter, subscribeTitle());
}

void ZKSubscribeButton::mousePressEvent(QMouseEvent* event) {
    // The delegate is called before the base class handles the press, and on the press itself, not
    // on a completed click.
    if (delegate_) delegate_->subscribeButtonMouseDownEvent();
    QAbstractButton::mousePressEvent(event);
}
