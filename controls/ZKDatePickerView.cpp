/*
 * Frames an inline date field and opens a calendar popover when the field is clicked. Typing goes
 * through action to the popover and the delegate; selectDate fills the field and ends the editing.
 * Two pointers track the popover: datePopover_ is set only while it is open, whereas controller_
 * keeps the last one created until the next opening replaces it.
 */
#include "controls/ZKDatePickerView.h"

#include "controls/CalendarDateEdit.h"
#include "controls/ControlDrawing.h"
#include "controls/GUDatePickerController.h"
#include "controls/ScreenFit.h"
#include "controls/YUpGeometry.h"
#include "controls/ZKDatePicker.h"
#include "controls/ZKDatePickerViewDelegate.h"
#include "platform/desktop/ZKColors.h"
#include "platform/foundation/Clock.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Long enough for the window to have shown the field.
constexpr double focusDelay = 0.05;
} // namespace

ZKDatePickerView::ZKDatePickerView(QWidget* parent)
    : QWidget(parent), borderColor_(lightGrayColor()), datePicker_(new ZKDatePicker(this)),
      earliest_(addingYears(Clock::now(), -5)), latest_(addingYears(Clock::now(), 5)) {
    setFocusPolicy(Qt::ClickFocus);
    datePicker_->setDateRange(earliest_, latest_);
    datePicker_->setZkDelegate(this);
    connect(datePicker_, &CalendarDateEdit::dateValueEdited, this, &ZKDatePickerView::action);
    updateDatePickerFrame();
    // The callback captures this view, so the destructor has to cancel it.
    pendingFocus_ = Scheduler::main().postDelayed(focusDelay, [this] { setFocus(Qt::OtherFocusReason); });
}

ZKDatePickerView::~ZKDatePickerView() {
    pendingFocus_.cancel();
    // Keeps a late didClose from reaching a view that is being destroyed.
    if (controller_) controller_->disconnect(this);
}

GUDatePickerController* ZKDatePickerView::datePopover() const {
    return datePopover_;
}

// The range widens from the fixed five-year bounds, not from the last range: a date 8 years back
// stretches it to 8 years, and a later date within the bounds shrinks it again. The range is set
// first so that the field can accept the date. A non-finite date leaves the range alone.
void ZKDatePickerView::setDate(double date) {
    // The field shows no date outside its range: a shown one widens it ("All data" reaching back).
    if (std::isfinite(date)) datePicker_->setDateRange(std::min(date, earliest_), std::max(date, latest_));
    datePicker_->setDateValue(date);
}

void ZKDatePickerView::setTextColor(const QColor& color) {
    datePicker_->setTextColor(color);
}

void ZKDatePickerView::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void ZKDatePickerView::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void ZKDatePickerView::setAlignToLeftSide(bool align) {
    alignToLeftSide_ = align;
    updateDatePickerFrame();
}

void ZKDatePickerView::setTopContentOffset(double offset) {
    topContentOffset_ = offset;
    updateDatePickerFrame();
}

void ZKDatePickerView::updateDatePickerFrame() {
    const double w = width();
    const double h = height();
    // Coordinates are y-up, and adding 0.5 before floor rounds to the nearest point. At 200 by 30
    // with an offset of 3, x is 55 and y is 1, which puts the top at 7 in Qt's terms, so a
    // positive offset moves the field down. The left-aligned frame ignores the offset.
    const QRectF frameUp =
        alignToLeftSide_
            ? QRectF(5, std::floor(h / 2 - 11 + 0.5), 90, 22)
            : QRectF(std::floor(w / 2 - 45 + 0.5), std::floor(h / 2 - 11 - topContentOffset_ + 0.5), 90, 22);
    datePicker_->setGeometry(YUpGeometry::toQt(frameUp, h).toRect());
}

void ZKDatePickerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateDatePickerFrame();
}

void ZKDatePickerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFieldBox(painter, size(), 5, colorOr(backgroundColor_, Qt::white), borderColor_);
}

void ZKDatePickerView::pickerDateIsFocusing() {
    // Further clicks in the field leave an open popover as it is.
    if (datePopover_) return;
    if (controller_) {
        // Later: the focus may come back here from inside the closing popover's own signal.
        controller_->disconnect(this);
        controller_->deleteLater();
    }
    controller_ = new GUDatePickerController(this);
    controller_->setDelegate(this);
    controller_->setDate(datePicker_->dateValue());
    connect(controller_, &GUDatePickerController::didClose, this, &ZKDatePickerView::popoverDidClose);
    datePopover_ = controller_;
    const QSize size = controller_->sizeHint();
    controller_->setGeometry(fittedToScreen(QRect(popoverOrigin(size), size), mapToGlobal(rect().center())));
    controller_->show();
}

// QRect's right() and bottom() are the last pixel inside, hence the + 1: a field at x = 100 and
// 120 wide has right() = 219, and the popover starts at 220, touching it. On the left and top,
// subtracting the popover's size does the same.
QPoint ZKDatePickerView::popoverOrigin(const QSize& size) const {
    const QRect field(mapToGlobal(QPoint(0, 0)), this->size());
    const int centredX = field.center().x() - size.width() / 2;
    const int centredY = field.center().y() - size.height() / 2;
    switch (popoverPreferredEdge_) {
    case MinXEdge:
        return {field.left() - size.width(), centredY};
    case MinYEdge:
        return {centredX, field.bottom() + 1}; // y-up: the lower edge
    case MaxYEdge:
        return {centredX, field.top() - size.height()};
    default:
        return {field.right() + 1, centredY};
    }
}

void ZKDatePickerView::selectDate(double date) {
    // Must come first, since stopEditing reports whatever the field holds.
    datePicker_->setDateValue(date);
    stopEditing();
}

void ZKDatePickerView::action(double date) {
    if (controller_) controller_->setDate(date); // an open popover follows the typing
    if (delegate_) delegate_->datePickerViewChangeToDate(this, date);
}

void ZKDatePickerView::stopEditing() {
    if (GUDatePickerController* popover = datePopover_) {
        // Cleared before hiding, so that a call coming back in during hide() finds no open popover
        // and the date is reported once. With no popover open, only the focus moves.
        datePopover_ = nullptr;
        popover->hide();
        if (delegate_) delegate_->datePickerViewChangeToDate(this, datePicker_->dateValue());
    }
    setFocus(Qt::OtherFocusReason);
}

// Lets the next click open a new popover. The controller is not deleted here, as this runs inside
// its own signal, and no date is reported.
void ZKDatePickerView::popoverDidClose() {
    datePopover_ = nullptr;
}
