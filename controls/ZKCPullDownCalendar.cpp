/*
 * Keeps a text date field and a month calendar on the same date and passes user changes to one
 * delegate. An edit in either field is copied into the other, the flag telling which field it came
 * from is set, and the delegate is called last. setDate runs the other way, from owner to both
 * fields, with no call to the delegate. An event filter on the child widgets catches the closing
 * and Tab keys before the fields see them.
 */
#include "controls/ZKCPullDownCalendar.h"

#include "controls/CalendarDateEdit.h"
#include "controls/ZKCDatePickerProtocol.h"
#include "platform/desktop/ZKFonts.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QVBoxLayout>

ZKCPullDownCalendar::ZKCPullDownCalendar(const QString& nibName, QWidget* parent)
    : QWidget(parent), topDatePicker_(new CalendarDateEdit(CalendarDateEdit::YearMonthDay, this)),
      calendarPicker_(new QCalendarWidget(this)) {
    // nibName() reads this object name back, so renaming the object changes what it returns.
    setObjectName(nibName);
    // ZKCWindow has a translucent background, so the content has to paint its own.
    setAutoFillBackground(true);
    setFont(namedFont(QStringLiteral("Helvetica Neue"), 13));

    calendarPicker_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendarPicker_->setFirstDayOfWeek(firstDayOfWeek());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(topDatePicker_);
    layout->addWidget(calendarPicker_);

    connect(topDatePicker_, &CalendarDateEdit::dateValueEdited, this,
            &ZKCPullDownCalendar::topPickerDidChangeValue);
    // A pick is a click on a day; moving through the days with the keys is not.
    connect(calendarPicker_, &QCalendarWidget::clicked, this,
            &ZKCPullDownCalendar::calendarPickerDidChangeValue);

    // Return, Escape and Tab mean the same in either field, so the calendar takes them first.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void ZKCPullDownCalendar::setDate(double date) {
    date_ = date;
    topDatePicker_->setDateValue(date);
    const QSignalBlocker blocker(calendarPicker_);
    calendarPicker_->setSelectedDate(calendarDay(date));
}

QColor ZKCPullDownCalendar::topPickerTextColor() const {
    return topDatePicker_->textColor();
}

void ZKCPullDownCalendar::setTopPickerTextColor(const QColor& color) {
    topDatePicker_->setTextColor(color);
}

void ZKCPullDownCalendar::topPickerDidChangeValue(double value) {
    {
        const QSignalBlocker blocker(calendarPicker_);
        calendarPicker_->setSelectedDate(calendarDay(value));
    }
    // Set before the call, so that the delegate can ask during it which field changed.
    didChangeDateFromCalendar_ = false;
    if (delegate_) delegate_->datePickerDidChangeDate(this, value);
}

void ZKCPullDownCalendar::calendarPickerDidChangeValue(const QDate& day) {
    // The field's old value goes into the new one, so read it before setDateValue replaces it.
    const double value = dateOnDay(day, topDatePicker_->dateValue());
    topDatePicker_->setDateValue(value);
    didChangeDateFromCalendar_ = true;
    if (delegate_) delegate_->datePickerDidChangeDate(this, value);
}

// Sees only widgets that existed when the constructor ended; children added later need the filter
// installed too. Tab is consumed even without a delegate.
bool ZKCPullDownCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The window closes as it loses the keyboard to the one below.
        window()->close();
        return true;
    case Qt::Key_Tab:
        if (delegate_) delegate_->moveResponderToNextView();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
