#pragma once

#include "controls/CalendarDateEdit.h"

// The date and time fields of a ZKCDatePicker. With `transferMouseEvents` on, presses go to the
// parent instead of the field (the date field opens the calendar that way).
class ZKStaticDatePicker : public CalendarDateEdit {
    Q_OBJECT

  public:
    explicit ZKStaticDatePicker(Elements elements, QWidget* parent = nullptr);

    bool transferMouseEvents() const { return transferMouseEvents_; }
    void setTransferMouseEvents(bool transfer);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    bool transferMouseEvents_ = false;
};
