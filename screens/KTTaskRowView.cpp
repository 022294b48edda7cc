/*
 * Fills a row's background from three named colours that are looked up at construction and again
 * on updateColors(), not on each paint.
 */
#include "screens/KTTaskRowView.h"

#include "platform/desktop/ZKColors.h"

#include <QPainter>

KTTaskRowView::KTTaskRowView() {
    updateColors();
}

void KTTaskRowView::updateColors() {
    backgroundColor_ = colorNamed("main_back_color", Qt::white);
    selectedColor_ = colorNamed("selection_color", colorWithHEX(0xFCF2E1));
    secondarySelectedColor_ = colorNamed("secondary_selection_color", QColor::fromRgbF(0.96, 0.96, 0.96));
}

void KTTaskRowView::paint(QPainter& painter, const QRect& rect, bool selected, bool windowActive) const {
    painter.fillRect(rect, backgroundColor_);
    // Painted over the background, so a selection colour with transparency would blend with it.
    if (selected) painter.fillRect(rect, windowActive ? selectedColor_ : secondarySelectedColor_);
}
