/*
 * Wraps the application's style and draws one more outline over its check boxes in the dark look.
 * The base style paints first, so the outline lies on top of its edge.
 */
#include "platform/desktop/AppearanceStyle.h"

#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

AppearanceStyle::AppearanceStyle(const QString& key) : QProxyStyle(key) {}

void AppearanceStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // In the light look the style's own edge shows well.
    if (element != PE_IndicatorCheckBox || !Appearance::instance().isDark()) return;
    // The keyboard focus keeps the style's own highlighted edge.
    if (option->state & State_HasFocus && option->state & State_KeyboardFocusChange) return;
    // The painter is shared with the rest of the widget's drawing, so its pen, brush and hints are
    // put back afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(colorNamed("checkbox_border_color", QColor(0x8A, 0x8A, 0x8C)));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline covers one column and row more than its rectangle: 16 wide would paint
    // 17, outside the box.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void AppearanceStyle::install() {
    // A second call does nothing, so the outline is not stacked on itself.
    if (dynamic_cast<AppearanceStyle*>(QApplication::style())) return;
    QApplication::setStyle(new AppearanceStyle(QApplication::style()->name()));
}
