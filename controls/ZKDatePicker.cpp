/*
 * Adds two reports to the inherited date field: a mouse press on its inner line edit and the
 * Return or Enter key. The press is still passed on to the base class, while the key stops here.
 */
#include "controls/ZKDatePicker.h"

#include "controls/ViewHelpers.h"
#include "controls/ZKDatePickerDelegate.h"

#include <QKeyEvent>
#include <QLineEdit>

ZKDatePicker::ZKDatePicker(QWidget* parent) : CalendarDateEdit(YearMonthDay, parent) {
    const double grey = 0.2890625;
    setTextColor(QColor::fromRgbF(grey, grey, grey));
    // Clicks land on the inner line edit, not on the picker itself.
    lineEdit()->installEventFilter(this);
}

bool ZKDatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && isMouseButtonDown(event->type()) && zkDelegate_)
        zkDelegate_->pickerDateIsFocusing();
    return CalendarDateEdit::eventFilter(watched, event);
}

void ZKDatePicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Without a delegate the key is still consumed and does nothing.
        if (zkDelegate_) zkDelegate_->pickerDateShouldEndEditing();
        event->accept();
        return;
    }
    CalendarDateEdit::keyPressEvent(event);
}
