/*
 * Paints a scroll bar by hand: the style still works out where the slider lies, but the drawing is
 * a flat fill with a rounded bar on it. Both colours are looked up afresh at each paint, so the
 * repaint that the constructor ties to a change of look is enough to show the new named colours.
 */
#include "controls/HVScroller.h"

#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"

#include <QPainter>
#include <QStyleOptionSlider>

HVScroller::HVScroller(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    // A scroller lives as long as its list, across changes of the look.
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QColor HVScroller::backgroundColor() const {
    return backgroundColor_.value_or(colorNamed("hvscroller_back_color", Qt::white));
}

QColor HVScroller::knobColor() const {
    return knobColor_.value_or(colorNamed("hvscroller_knob_color", colorWithHEX(0xC2C2C2)));
}

QSize HVScroller::sizeHint() const {
    return {static_cast<int>(scrollerWidth()), QScrollBar::sizeHint().height()};
}

void HVScroller::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);

    // The track, arrows and the style's knob all disappear under the flat back.
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    if (knob.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColor());
    // (8 - 4) / 2 puts the knob at x = 2; only its y and height come from the style's rectangle.
    const double x = (scrollerWidth() - scrollWidth()) / 2;
    painter.drawRoundedRect(QRectF(x, knob.y(), scrollWidth(), knob.height()), 2, 2);
}
