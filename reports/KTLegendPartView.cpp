/*
 * Builds one legend row: a colour box at a fixed place and two lines of text that follow the row's
 * width. Callers get a filled row from viewWithTitle, since the constructor is private and only
 * sets up the parts.
 */
#include "reports/KTLegendPartView.h"

#include "controls/ElidedLabel.h"
#include "controls/ZKColorView.h"
#include "platform/desktop/PlainToolTip.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"

#include <algorithm>

namespace {

ElidedLabel* plainLabel(QWidget* parent, const QColor& color, double size) {
    auto* label = new ElidedLabel(parent);
    label->setFont(namedFont(QStringLiteral("HelveticaNeue"), size));
    setPaletteColor(label, QPalette::WindowText, color);
    return label;
}

} // namespace

KTLegendPartView::KTLegendPartView(QWidget* parent)
    : QWidget(parent), colorBox_(new ZKColorView(this)),
      partTitleField_(plainLabel(this, colorNamed("reports_legend_text_color", colorWithHEX(0x737373)), 13)),
      progressField_(plainLabel(this, colorNamed("reports_legend_notes_color", colorWithHEX(0xA0A0A0)), 11)) {
    colorBox_->setGeometry(4, 12, 16, 16);
}

// The texts start at 28 and leave 4 free on the right, so a row 200 wide gives them 168. Below a
// width of 32 the max keeps them at 0 instead of negative.
void KTLegendPartView::resizeEvent(QResizeEvent*) {
    // Long titles end in "…" at the entry's edge.
    partTitleField_->setGeometry(28, 3, std::max(0, width() - 32), 18);
    progressField_->setGeometry(28, 21, std::max(0, width() - 32), 16);
}

KTLegendPartView* KTLegendPartView::viewWithTitle(const QString& title, const QString& progress, const QColor& color,
                                                  QWidget* parent) {
    auto* entry = new KTLegendPartView(parent);
    entry->colorBox_->setBackgroundColor(color);
    entry->partTitleField_->setFullText(title);
    entry->progressField_->setFullText(progress);
    // The tip carries the whole title, which the label may have had to shorten.
    entry->setToolTip(plainToolTip(title));
    return entry;
}
