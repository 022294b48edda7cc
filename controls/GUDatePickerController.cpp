#include "controls/GUDatePickerController.h"

#include "controls/CalendarDateEdit.h"
#include "controls/GUDatePickerControllerDelegate.h"
#include "controls/ViewHelpers.h"
#include "platform/foundation/Clock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Whether `widget` is `ancestor` or lies within it, also in a window opened from inside it (the
// calendar's month menu is a window of its own).
bool liesWithin(const QWidget* widget, const QWidget* ancestor) {
    for (; widget; widget = widget->parentWidget())
        if (widget == ancestor) return true;
    return false;
}

} // namespace

GUDatePickerController::GUDatePickerController(QWidget* owner)
    // A popup would grab the keyboard from the owner's field, so this is a tool window that
    // never takes the focus.
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      datePicker_(new QCalendarWidget(this)), earliest_(calendarDay(addingYears(Clock::now(), -5))),
      latest_(calendarDay(addingYears(Clock::now(), 5))) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    datePicker_->setDateRange(earliest_, latest_);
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
    // As its field, it shows a date outside its years rather than the nearest one it offers.
    const QDate day = calendarDay(date);
    if (day.isValid()) datePicker_->setDateRange(std::min(day, earliest_), std::max(day, latest_));
    datePicker_->setSelectedDate(day);
}

void GUDatePickerController::dateSelect(const QDate& day) {
    // The picked day keeps the time of day the field had.
    const double picked = dateOnDay(day, date_.value_or(Clock::now()));
    if (delegate_) delegate_->selectDate(picked);
}

void GUDatePickerController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
}

void GUDatePickerController::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
    emit didClose();
}

bool GUDatePickerController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationDeactivate) {
        hide();
    } else if (isMouseButtonDown(type) || type == QEvent::NonClientAreaMouseButtonPress) {
        auto* target = qobject_cast<QWidget*>(watched);
        const bool inside = target && (liesWithin(target, this) || liesWithin(target, parentWidget()));
        if (target && !inside) hide();
    }
    return QWidget::eventFilter(watched, event);
}
