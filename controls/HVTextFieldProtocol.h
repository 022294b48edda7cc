#pragma once

class HVTextField;

// Told when an HVTextField gains keyboard focus.
class HVTextFieldProtocol {
  public:
    virtual ~HVTextFieldProtocol() = default;
    virtual void textFielddDidBecomeFirstResponder(HVTextField* field) = 0;
};
