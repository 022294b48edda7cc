#pragma once

#include "KTScreens.h"

#include <functional>

// Plain stand-ins for the screens until their own builds land: each shows its name and the
// buttons that move between screens; the timer stand-in also shows the time left, starts and
// pauses, exports and quits.
class KTPlaceholderScreens : public KTScreenFactory {
  public:
    explicit KTPlaceholderScreens(std::function<void()> quit) : quit_(std::move(quit)) {}

    std::shared_ptr<KTBaseViewController> makeFilterController(KTNavigationController& owner) override;
    std::shared_ptr<KTTasksScreen> makeTasksViewController(KTNavigationController& owner) override;
    std::shared_ptr<KTTimerScreen> makeTimerViewController(KTNavigationController& owner) override;
    std::unique_ptr<KTDetailsWindow> makeCommentsViewController(KTNavigationController& owner) override;

  private:
    std::function<void()> quit_;
};
