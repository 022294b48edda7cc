/*
 * Builds a row of segments and keeps one pointer and one index for the selection. A change of
 * count throws the row away and rebuilds it, then lays it out and raises the border overlay; a
 * resize only repeats the layout. A click travels from the segment's action to selectedSegment(),
 * which asks the data source, moves the selection and then tells the delegate. Colour and font
 * setters store the value and pass it on to the segments that exist at that moment. The rounded
 * outline is shared: the box fills it, the segments are clipped to it and the overlay strokes it.
 */
#include "controls/ZKSegmentedController.h"

#include "controls/ViewHelpers.h"
#include "controls/YUpGeometry.h"
#include "controls/ZKSegment.h"
#include "controls/ZKSegmentedControllerDataSource.h"
#include "controls/ZKSegmentedControllerDelegate.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

QPainterPath roundedBox(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The box's 1-point border lies above the segments, as a layer's border lies above its sublayers.
class BorderOverlay : public QWidget {
  public:
    // Holds pointers to the owner's colour and radius instead of copies, so each paint sees their
    // current values. Both must live as long as the overlay can paint.
    BorderOverlay(QWidget* parent, const QColor* color, const double* radius)
        : QWidget(parent), color_(color), radius_(radius) {
        // The overlay covers the whole control, so without this it would take the clicks meant for
        // the segments.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!color_->isValid()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath outer = roundedBox(rect(), *radius_);
        // The inner radius is one less than the outer, 4 for a radius of 5, which keeps the line
        // equally thick around the corners. The lower bound of 0 covers radii under 1.
        const QPainterPath inner =
            roundedBox(QRectF(rect()).adjusted(1, 1, -1, -1), std::max(0.0, *radius_ - 1));
        painter.fillPath(outer.subtracted(inner), *color_);
    }

  private:
    const QColor* color_;
    const double* radius_;
};

} // namespace

ZKSegmentedController::ZKSegmentedController(QWidget* parent)
    : QWidget(parent), labelColor_(lightGrayColor()), selectedLabelColor_(Qt::white), backColor_(Qt::white),
      selectedBackColor_(colorWithHEX(0x499BF8)), borderColor_(lightGrayColor()) {
    // The overlay must exist before updateColors() and configurateSegments(), since the first
    // repaints it and the second raises it.
    borderOverlay_ = new BorderOverlay(this, &boxBorder_, &cornerRadius_);
    updateColors();
    connect(&Appearance::instance(), &Appearance::changed, this, &ZKSegmentedController::updateColors);
    configurateSegments();
}

template <typename Apply> void ZKSegmentedController::forEachSegment(Apply apply) {
    for (ZKSegment* segment : segmentsArray_)
        apply(segment);
    update();
}

// Copies the control's colours into the ones the box is painted with. The segments are not
// touched.
void ZKSegmentedController::updateColors() {
    boxBorder_ = borderColor_;
    boxBackground_ = backColor_;
    update();
    borderOverlay_->update();
}

void ZKSegmentedController::setNumberOfSegments(qint64 count) {
    numberOfSegments_ = count;
    configurateSegments();
}

void ZKSegmentedController::configurateSegments() {
    for (ZKSegment* segment : segmentsArray_)
        removeFromSuperview(segment);
    segmentsArray_.clear();
    // The old selection pointed into the row just removed, so it is cleared before the early
    // return for a count below 1.
    selectSegment_ = nullptr;
    const qint64 n = numberOfSegments_;
    if (n < 1) return;
    segmentsArray_.reserve(n);
    for (qint64 i = 0; i < n; ++i) {
        auto* segment = new ZKSegment(
            QRect(), [this](ZKSegment* sender) { selectedSegment(sender); }, i, this);
        segment->setLabelColor(labelColor_);
        // The index survives a rebuild. If it lies beyond the new count, no segment matches and
        // selectSegment_ stays null.
        if (i == selectSegmentIndex_) {
            selectSegment_ = segment;
            segment->setSelectedSegment(true);
        }
        // Qt keeps a child hidden when it is added to a parent that is already visible, so it has
        // to be shown explicitly.
        segment->show();
        segmentsArray_.push_back(segment);
    }
    layoutSegments();
    // New children are stacked above older siblings, so each rebuild would otherwise bury the
    // border.
    borderOverlay_->raise();
}

// Whole-point widths are handed out from left to right, and the remaining width is divided again
// after each segment so that rounding does not pile up. For a width of 100 and 3 segments the
// shares are 33.33, 33.5 and 34, giving widths of 34, 34 and 35 at x = 0, 33 and 66.
void ZKSegmentedController::layoutSegments() {
    const double w = width();
    const double h = height();
    const auto n = static_cast<qint64>(segmentsArray_.size());
    // With no segments this is a floating-point division by zero, whose result is never used
    // because the loop does not run.
    double share = w / n;
    double x = 0;
    for (qint64 i = 0; i < n; ++i) {
        // Each segment is one point wider than its share; neighbours overlap by that point.
        const QRectF frame(std::trunc(x), 0, std::trunc(share + 1), std::trunc(h));
        segmentsArray_[i]->setGeometry(YUpGeometry::toQt(frame, h).toRect());
        x += frame.width() - 1;
        if (i + 1 < n) share = (w - x) / (n - i - 1);
    }
    updateShape();
}

// Each segment gets the whole box shifted by its own position: one at x = 33 sees the outline
// start at -33. This must run after the segments have been placed.
void ZKSegmentedController::updateShape() {
    const QPainterPath box = roundedBox(rect(), cornerRadius_);
    for (ZKSegment* segment : segmentsArray_)
        segment->setContainerShape(box.translated(-segment->pos()));
    borderOverlay_->setGeometry(rect());
}

void ZKSegmentedController::setSelectSegmentIndex(qint64 index) {
    // The index is stored even when it is out of range, while the visible selection stays as it
    // is. Setting 3 with 2 segments and then a count of 5 selects segment 3 during the rebuild.
    selectSegmentIndex_ = index;
    if (index < 0 || index >= static_cast<qint64>(segmentsArray_.size())) return;
    // Switching off before switching on also handles the same segment being chosen again, which
    // ends up selected.
    if (selectSegment_) selectSegment_->setSelectedSegment(false);
    selectSegment_ = segmentsArray_[index];
    selectSegment_->setSelectedSegment(true);
}

// A refusal leaves everything unchanged and the delegate unheard. The delegate is called last, so
// it already finds the new index and segment in place.
void ZKSegmentedController::selectedSegment(ZKSegment* sender) {
    const qint64 clicked = sender->tag();
    if (dataSource_ && !dataSource_->canChangeSelectFromToIndex(selectSegmentIndex_, clicked)) return;
    setSelectSegmentIndex(clicked);
    if (delegate_) delegate_->segmentControllerDidSelectSegmentWithIndex(this, clicked);
}

void ZKSegmentedController::setTitleForSegmentWithIndex(const QString& title, qint64 index) {
    // at() throws std::out_of_range for a bad index, including a negative one, which becomes a
    // huge unsigned value.
    segmentsArray_.at(index)->setText(title);
}

void ZKSegmentedController::setImageForSegmentWithIndex(const QImage& image, qint64 index, State state) {
    ZKSegment* segment = segmentsArray_.at(index);
    if (state == Selected || state == Both) segment->setSelectImage(image);
    if (state == Unselected || state == Both) segment->setUnselectImage(image);
    // The image setters leave a white fill. Applying the same state again restores the state's
    // colour if that state has no image.
    segment->setSelectedSegment(segment->selectedSegment());
}

void ZKSegmentedController::setTitleColorForSegmentWithIndex(const QColor& color, qint64 index, int state) {
    ZKSegment* segment = segmentsArray_.at(index);
    if (state == Selected || state == Both) segment->setSelectedLabelColor(color);
    if (state == Unselected || state == Both) segment->setLabelColor(color);
}

void ZKSegmentedController::setLabelColor(const QColor& color) {
    labelColor_ = color;
    forEachSegment([&](ZKSegment* s) { s->setLabelColor(color); });
}

void ZKSegmentedController::setSelectedLabelColor(const QColor& color) {
    selectedLabelColor_ = color;
    forEachSegment([&](ZKSegment* s) { s->setSelectedLabelColor(color); });
}

void ZKSegmentedController::setBackColor(const QColor& color) {
    backColor_ = color;
    forEachSegment([&](ZKSegment* s) { s->setBackColor(color); });
}

void ZKSegmentedController::setSelectedBackColor(const QColor& color) {
    selectedBackColor_ = color;
    forEachSegment([&](ZKSegment* s) { s->setSelectedBackColor(color); });
}

void ZKSegmentedController::setBorderColor(const QColor& color) {
    borderColor_ = color;
    // The overlay reads this member through its pointer, so it must change along with
    // borderColor_.
    boxBorder_ = color;
    forEachSegment([&](ZKSegment* s) { s->setBorderColor(color); });
    borderOverlay_->update();
}

void ZKSegmentedController::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    updateShape();
    update();
}

void ZKSegmentedController::setFontSize(double size) {
    fontSize_ = size;
    forEachSegment([&](ZKSegment* s) { s->setFontSize(size); });
}

void ZKSegmentedController::setDrawBacground(bool draw) {
    drawBacground_ = draw;
    update();
}

void ZKSegmentedController::paintEvent(QPaintEvent*) {
    if (!boxBackground_.isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedBox(rect(), cornerRadius_), boxBackground_);
}

void ZKSegmentedController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSegments();
}
