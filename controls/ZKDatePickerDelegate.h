#pragma once

// What a ZKDatePicker tells its owner.
class ZKDatePickerDelegate {
  public:
    virtual ~ZKDatePickerDelegate() = default;
    // Return was pressed in the picker.
    virtual void pickerDateShouldEndEditing() = 0;
    // The picker was clicked.
    virtual void pickerDateIsFocusing() = 0;
};
