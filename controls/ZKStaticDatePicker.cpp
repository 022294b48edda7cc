#include "controls/ZKStaticDatePicker.h"

#include <QLineEdit>
#include <QMouseEvent>

ZKStaticDatePicker::ZKStaticDatePicker(Elements elements, QWidget* parent)
    : CalendarDateEdit(elements, parent) {}

void ZKStaticDatePicker::setTransferMouseEvents(bool transfer) {
    transferMouseEvents_ = transfer;
    // The inner line edit would take the press for itself.
    lineEdit()->setAttribute(Qt::WA_TransparentForMouseEvents, transfer);
}

void ZKStaticDatePicker::mousePressEvent(QMouseEvent* event) {
    if (transferMouseEvents_) {
        event->ignore(); // Qt hands an ignored press on to the parent
        return;
    }
    CalendarDateEdit::mousePressEvent(event);
}
