#pragma once

class KTComboBox;

// Told when a KTComboBox gains keyboard focus.
class KTComboBoxDelegate {
  public:
    virtual ~KTComboBoxDelegate() = default;
    virtual void comboBoxBecomeFirstResponder(KTComboBox* comboBox) = 0;
};
