#pragma once

class HVFilterController;

// Told when the filter panel's "Back" is pressed.
class HVFilterControllerDelegate {
  public:
    virtual ~HVFilterControllerDelegate() = default;
    virtual void filterControllerBackButtonDidPress(HVFilterController& panel) = 0;
};
