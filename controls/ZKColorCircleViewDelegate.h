#pragma once

class ZKColorCircleView;

// Hears of clicks on an enabled colour circle.
class ZKColorCircleViewDelegate {
  public:
    virtual ~ZKColorCircleViewDelegate() = default;
    virtual void colorCircleViewDidSelect(ZKColorCircleView* circle) = 0;
};
