#pragma once

#include "controls/CalendarDateEdit.h"

class ZKDatePickerDelegate;

// The inline date field of a ZKDatePickerView: it reports every click and, instead of handling
// it, Return.
class ZKDatePicker : public CalendarDateEdit {
    Q_OBJECT

  public:
    explicit ZKDatePicker(QWidget* parent = nullptr);

    // Not owned; its owner clears it before letting go.
    ZKDatePickerDelegate* zkDelegate() const { return zkDelegate_; }
    void setZkDelegate(ZKDatePickerDelegate* delegate) { zkDelegate_ = delegate; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ZKDatePickerDelegate* zkDelegate_ = nullptr;
};
