#pragma once

// Told of the date picked in a GUDatePickerController.
class GUDatePickerControllerDelegate {
  public:
    virtual ~GUDatePickerControllerDelegate() = default;
    virtual void selectDate(double date) = 0;
};
