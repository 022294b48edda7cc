#pragma once

class QMouseEvent;
class ZKButton_event;

// Told of a press on a ZKButton_event once the mouse is released, with the press event.
class ZKButton_eventDelegate {
  public:
    virtual ~ZKButton_eventDelegate() = default;
    virtual void buttonDidPressedWithEvent(ZKButton_event* button, const QMouseEvent& mouseDown) = 0;
};
