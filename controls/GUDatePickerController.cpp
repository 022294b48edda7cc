#include "GUDatePickerController.h"

#include "CalendarDateEdit.h"
#include "Clock.h"
#include "GUDatePickerControllerDelegate.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

GUDatePickerController::GUDatePickerController(QWidget* owner)
    : QWidget(owner, Qt::Popup), datePicker_(new QCalendarWidget(this)) {
    const double now = Clock::now();
    datePicker_->setDateRange(calendarDay(addingYears(now, -5)), calendarDay(addingYears(now, 5)));
    datePicker_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    datePicker_->setFirstDayOfWeek(firstDayOfWeek());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(datePicker_);
    connect(datePicker_, &QCalendarWidget::clicked, this, &GUDatePickerController::dateSelect);
}

void GUDatePickerController::setDate(double date) {
    date_ = date;
    const QSignalBlocker blocker(datePicker_);
    datePicker_->setSelectedDate(calendarDay(date));
}

void GUDatePickerController::dateSelect(const QDate& day) {
    // The picked day keeps the time of day the field had.
    const double picked = dateOnDay(day, date_.value_or(Clock::now()));
    if (delegate_) delegate_->selectDate(picked);
}

void GUDatePickerController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit didClose();
}
