#pragma once

class QWidget;

// What a ZKCDatePicker reports to its delegate, and its calendar to the picker.
class ZKCDatePickerProtocol {
  public:
    virtual ~ZKCDatePickerProtocol() = default;

    // `reporter` is the ZKCDatePicker reporting to its delegate, or the ZKCPullDownCalendar
    // reporting to its picker.
    virtual void datePickerDidChangeDate(QWidget* reporter, double date) = 0;

    // Optional: asked for with respondsToMoveResponderToNextView before it is sent.
    virtual bool respondsToMoveResponderToNextView() const { return false; }
    virtual void moveResponderToNextView() {}
};
