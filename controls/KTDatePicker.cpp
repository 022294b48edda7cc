#include "controls/KTDatePicker.h"

#include "controls/KTDatePickerDelegate.h"

#include <QFocusEvent>

KTDatePicker::KTDatePicker(Elements elements, QWidget* parent) : CalendarDateEdit(elements, parent) {}

void KTDatePicker::focusOutEvent(QFocusEvent* event) {
    CalendarDateEdit::focusOutEvent(event);
    // Another window becoming active or a menu opening leaves the field the focus of its own window.
    const bool keepsFocus =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (!keepsFocus && delegate_) delegate_->datePickerWillResignFirstResponder(this);
}
