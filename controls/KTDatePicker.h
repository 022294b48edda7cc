#pragma once

#include "controls/CalendarDateEdit.h"

class KTDatePickerDelegate;

// A plain date field that tells its delegate when it loses keyboard focus.
class KTDatePicker : public CalendarDateEdit {
    Q_OBJECT

  public:
    explicit KTDatePicker(Elements elements = YearMonthDay | HourMinute, QWidget* parent = nullptr);

    // Not owned; its owner clears it before letting go.
    KTDatePickerDelegate* delegate() const { return delegate_; }
    void setDelegate(KTDatePickerDelegate* delegate) { delegate_ = delegate; }

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    KTDatePickerDelegate* delegate_ = nullptr;
};
