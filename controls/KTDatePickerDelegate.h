#pragma once

class KTDatePicker;

// Told when a KTDatePicker loses keyboard focus.
class KTDatePickerDelegate {
  public:
    virtual ~KTDatePickerDelegate() = default;
    virtual void datePickerWillResignFirstResponder(KTDatePicker* /*picker*/) {}
};
