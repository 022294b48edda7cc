#pragma once

class ZKDatePickerView;

// Told of the date chosen in a ZKDatePickerView.
class ZKDatePickerViewDelegate {
  public:
    virtual ~ZKDatePickerViewDelegate() = default;
    virtual void datePickerViewChangeToDate(ZKDatePickerView* view, double date) = 0;
};
