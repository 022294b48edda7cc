#pragma once

#include <QColor>
#include <QDateTimeEdit>

// A borderless, stepperless date or time field over the user's Calendar: its value is seconds
// since 1970, shown and edited as wall-clock fields in the Calendar's time zone. The fields it
// does not show keep their value through edits.
class CalendarDateEdit : public QDateTimeEdit {
    Q_OBJECT

  public:
    enum Element { YearMonthDay = 0x1, HourMinute = 0x2 };
    Q_DECLARE_FLAGS(Elements, Element)

    explicit CalendarDateEdit(Elements elements, QWidget* parent = nullptr);

    double dateValue() const { return value_; }
    // Sends no signal.
    void setDateValue(double date);
    // Limits for entry, in seconds since 1970.
    void setDateRange(double minimum, double maximum);

    QColor textColor() const;
    void setTextColor(const QColor& color);

  protected:
    // The wheel scrolls what lies under the field; it never steps the date.
    void wheelEvent(QWheelEvent* event) override;
    // A click selects the part (month, day, ...) under it, so digits typed next replace that part.
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // The user changed the value; not sent for setDateValue.
    void dateValueEdited(double date);

  private:
    double value_ = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CalendarDateEdit::Elements)

// The user's calendar counts as the Japanese one when its locale asks for it ("@calendar=japanese").
bool isJapaneseCalendar();
// year, month and day of `date` with the hour, minute and second of `time`, in the user's calendar.
double joinDateWithTime(double date, double time);
// `date` moved by whole years in the user's calendar.
double addingYears(double date, int years);
// The day of `date` in the user's calendar, for the Gregorian month calendars.
QDate calendarDay(double date);
// `day` at the wall-clock time of `time` in the user's calendar.
double dateOnDay(const QDate& day, double time);
// The user's first weekday, for the month calendars.
Qt::DayOfWeek firstDayOfWeek();
