/*
 * Converts between seconds since 1970 and the wall-clock fields of the user's Calendar, for the
 * edit field and for the free date functions after it. An edit in the widget raises
 * dateTimeChanged, whose handler turns the fields back into seconds, stores them in value_ and
 * emits dateValueEdited. Values set from code go the other way with signals blocked, so value_ is
 * then kept up by hand. Qt only ever sees UTC values carrying the Calendar's fields, which leaves
 * zone work to the Calendar.
 */
#include "controls/CalendarDateEdit.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"

#include <QLineEdit>
#include <QLocale>
#include <QWheelEvent>

namespace {

// The Calendar's wall-clock fields as a time-zone-free Qt value, so that Qt does no zone work.
QDateTime wallClock(double date) {
    const DateComponents c = Calendar::current()->components(date);
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second), Qt::UTC);
}

double fromWallClock(const QDateTime& wall) {
    DateComponents c;
    c.year = wall.date().year();
    c.month = wall.date().month();
    c.day = wall.date().day();
    c.hour = wall.time().hour();
    c.minute = wall.time().minute();
    c.second = wall.time().second();
    return Calendar::current()->date(c);
}

QLocale calendarLocale() {
    const QString id = QString::fromStdString(Calendar::current()->localeId());
    // The part before "@" names the locale: "ja_JP@calendar=japanese" gives "ja_JP".
    return QLocale(id.section(QLatin1Char('@'), 0, 0));
}

// The locale's short formats, with four-digit years so that no century is guessed.
QString formatFor(CalendarDateEdit::Elements elements) {
    const QLocale locale = calendarLocale();
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy"; without the check a format that already has "yyyy" would end up
    // with eight.
    if (!date.contains(QLatin1String("yyyy"))) date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    if (elements == CalendarDateEdit::YearMonthDay) return date;
    if (elements == CalendarDateEdit::HourMinute) return time;
    return date + QLatin1Char(' ') + time;
}

} // namespace

CalendarDateEdit::CalendarDateEdit(Elements elements, QWidget* parent) : QDateTimeEdit(parent) {
    // Matches the UTC values of wallClock, so the fields show unshifted.
    setTimeSpec(Qt::UTC);
    setDisplayFormat(formatFor(elements));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setFrame(false);
    // A wheel passing over the field must not take the keyboard from where the user types.
    setFocusPolicy(Qt::StrongFocus);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    setDateValue(Clock::now());
    lineEdit()->installEventFilter(this);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& wall) {
        value_ = fromWallClock(wall);
        emit dateValueEdited(value_);
    });
}

void CalendarDateEdit::setDateValue(double date) {
    value_ = date;
    // Unblocked, the change would run the edit handler, which would announce it as the user's and
    // replace value_ with its whole seconds.
    const QSignalBlocker blocker(this);
    setDateTime(wallClock(date));
}

void CalendarDateEdit::setDateRange(double minimum, double maximum) {
    const QSignalBlocker blocker(this);
    setDateTimeRange(wallClock(minimum), wallClock(maximum));
    // Compared as wall-clock fields, so a value within the range keeps its fraction of a second;
    // only a clamped one is read back from the field.
    if (dateTime() != wallClock(value_)) value_ = fromWallClock(dateTime()); // clamped into the range
}

void CalendarDateEdit::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

bool CalendarDateEdit::eventFilter(QObject* watched, QEvent* event) {
    // By the release the press has put the cursor, and so the current part, under the pointer.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        !lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
    return QDateTimeEdit::eventFilter(watched, event);
}

QColor CalendarDateEdit::textColor() const {
    return palette().color(QPalette::Text);
}

void CalendarDateEdit::setTextColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
}

bool isJapaneseCalendar() {
    const QString id = QString::fromStdString(Calendar::current()->localeId()).toLower();
    // Everything after the first "@" is a list split at ";", so
    // "ja_JP@calendar=japanese;numbers=latn" matches on its first entry.
    const QString keywords = id.section(QLatin1Char('@'), 1);
    for (const QString& keyword : keywords.split(QLatin1Char(';')))
        if (keyword.trimmed() == QLatin1String("calendar=japanese")) return true;
    return false;
}

namespace {

// `day` is a copy whose time fields are overwritten; its date fields decide the day, and the day
// of `time` is ignored.
double joinDayWithTime(DateComponents day, double time) {
    const auto calendar = Calendar::current();
    const DateComponents clock = calendar->components(time);
    day.hour = clock.hour;
    day.minute = clock.minute;
    day.second = clock.second;
    return calendar->date(day);
}

} // namespace

double joinDateWithTime(double date, double time) {
    return joinDayWithTime(Calendar::current()->components(date), time);
}

QDate calendarDay(double date) {
    const DateComponents c = Calendar::current()->components(date);
    return QDate(c.year, c.month, c.day);
}

double dateOnDay(const QDate& day, double time) {
    DateComponents c;
    c.year = day.year();
    c.month = day.month();
    c.day = day.day();
    return joinDayWithTime(c, time);
}

Qt::DayOfWeek firstDayOfWeek() {
    // The Calendar counts 1 = Sunday .. 7 = Saturday, Qt 1 = Monday .. 7 = Sunday.
    const int weekday = Calendar::current()->firstWeekday();
    // Sunday, 1, wraps to Qt's 7; Monday, 2, becomes 1 and Saturday, 7, becomes 6.
    return static_cast<Qt::DayOfWeek>(weekday == 1 ? 7 : weekday - 1);
}

double addingYears(double date, int years) {
    return Calendar::current()->adding(CalendarUnit::Year, years, date);
}
