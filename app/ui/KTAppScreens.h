#pragma once

#include "KTScreens.h"

#include <QPointer>
#include <map>

class QLabel;

// The running application's screens: the real timer screen; plain stand-ins for the rest until
// their own builds land (each shows its name and the buttons that move between screens).
class KTAppScreens : public KTScreenFactory {
  public:
    KTAppScreens() = default;
    ~KTAppScreens() override;

    std::shared_ptr<KTBaseViewController> makeFilterController(KTNavigationController& owner) override;
    std::shared_ptr<KTTasksScreen> makeTasksViewController(KTNavigationController& owner) override;
    std::shared_ptr<KTTimerScreen> makeTimerViewController(KTNavigationController& owner) override;
    std::unique_ptr<KTDetailsWindow> makeCommentsViewController(KTNavigationController& owner) override;
    void showWindow(Window window) override;

  private:
    std::map<Window, QPointer<QLabel>> windows_;
};
