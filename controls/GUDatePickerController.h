#pragma once

#include <QDate>
#include <QWidget>
#include <optional>

class GUDatePickerControllerDelegate;
class QCalendarWidget;

// The popover of a ZKDatePickerView: a month calendar in a small window that closes on a click
// outside it and its owner. It never takes the keyboard, so typing stays in the owner's field.
// Dates from five years before to five years after its opening can be picked, and a date given it.
class GUDatePickerController : public QWidget {
    Q_OBJECT

  public:
    explicit GUDatePickerController(QWidget* owner);

    // Not owned: the view that opened it.
    GUDatePickerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(GUDatePickerControllerDelegate* delegate) { delegate_ = delegate; }

    std::optional<double> date() const { return date_; }
    // Shown by the calendar, also outside the years that can be picked; sends nothing.
    void setDate(double date);

    QCalendarWidget* datePicker() const { return datePicker_; }

  signals:
    // The popover went away, whoever closed it.
    void didClose();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Watches the whole application while shown, for clicks elsewhere.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void dateSelect(const QDate& day);

    GUDatePickerControllerDelegate* delegate_ = nullptr;
    std::optional<double> date_;
    QCalendarWidget* datePicker_;
    // The days that can be picked, besides one given it.
    QDate earliest_, latest_;
};
