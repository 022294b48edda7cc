#pragma once

#include <QWidget>
#include <optional>

class CalendarDateEdit;
class QCalendarWidget;
class ZKCDatePickerProtocol;

// The content of a ZKCDatePicker's pull-down window: a text date field above a month calendar,
// both editing one date. Every change goes to the delegate; Return and Escape close the window,
// Tab asks the delegate to move on.
class ZKCPullDownCalendar : public QWidget {
    Q_OBJECT

  public:
    // `nibName` names the layout: "ZKCPullDownCalendar", or its "_japan" variant for the Japanese
    // calendar; the text field spans the calendar's width in both, wide enough for either.
    explicit ZKCPullDownCalendar(const QString& nibName, QWidget* parent = nullptr);

    QString nibName() const { return objectName(); }

    // Not owned: the picker that owns this calendar.
    ZKCDatePickerProtocol* delegate() const { return delegate_; }
    void setDelegate(ZKCDatePickerProtocol* delegate) { delegate_ = delegate; }

    std::optional<double> date() const { return date_; }
    // Shown by both the text field and the calendar; sends nothing.
    void setDate(double date);

    // Whether the last change came from the month calendar (rather than the text field).
    bool didChangeDateFromCalendar() const { return didChangeDateFromCalendar_; }

    QColor topPickerTextColor() const;
    void setTopPickerTextColor(const QColor& color);

    CalendarDateEdit* topDatePicker() const { return topDatePicker_; }
    QCalendarWidget* calendarPicker() const { return calendarPicker_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void topPickerDidChangeValue(double value);
    void calendarPickerDidChangeValue(const QDate& day);

    ZKCDatePickerProtocol* delegate_ = nullptr;
    std::optional<double> date_;
    bool didChangeDateFromCalendar_ = false;
    CalendarDateEdit* topDatePicker_;
    QCalendarWidget* calendarPicker_;
};
