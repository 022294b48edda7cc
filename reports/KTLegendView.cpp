/*
 * Turns the pie's slices into a column or two of legend rows. setPieObjects throws the old rows
 * away and builds new ones in slice order; layoutEntries then places them, and does so again on
 * each resize.
 */
#include "reports/KTLegendView.h"

#include "controls/ViewHelpers.h"
#include "reports/KTLegendPartView.h"
#include "reports/ReportColors.h"
#include "reports/data/ChartGeometry.h"
#include "reports/data/ReportTexts.h"

KTLegendView::KTLegendView(QWidget* parent) : QWidget(parent) {}

QString KTLegendView::progressText(const KTPieObject& object, bool showIntervals) {
    return QString::asprintf("%.0f%% (%s)", double(float(object.value * 100)),
                             ReportTexts::amountText(object.numberOfIntervals, showIntervals).c_str());
}

void KTLegendView::setPieObjects(const std::vector<KTPieObject>& objects, bool showIntervals) {
    removeAllSubViews(this);
    // The list holds plain pointers to the child rows, so it is emptied along with them.
    entries_.clear();
    for (std::size_t index = 0; index < objects.size(); ++index) {
        KTLegendPartView* entry = KTLegendPartView::viewWithTitle(
            QString::fromStdString(objects[index].title), progressText(objects[index], showIntervals),
            pieChartColorAtIndex(std::int64_t(index)), this);
        // Qt keeps a child hidden when it is added to a parent already on screen, so each row is
        // shown explicitly.
        entry->show();
        entries_.push_back(entry);
    }
    // Placed only after the loop, because each frame depends on the total number of rows.
    layoutEntries();
}

void KTLegendView::resizeEvent(QResizeEvent*) {
    layoutEntries();
}

void KTLegendView::layoutEntries() {
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        const ChartGeometry::Rect frame =
            ChartGeometry::legendEntry(index, entries_.size(), width(), KTLegendPartView::kHeight);
        entries_[index]->setGeometry(int(frame.x), int(frame.y), int(frame.width), int(frame.height));
    }
}
