#pragma once

#include "KTScreens.h"

#include <QPointer>
#include <map>

class KTAppModel;
class QLabel;

// The running application's screens: the real filter panel and timer screen; plain stand-ins for
// the rest until their own builds land (each shows its name and the buttons that move between
// screens). The real screens that edit the model beyond the shell's task list model reach it
// through `model` (the filter panel: the task list's filter and the global tags).
class KTAppScreens : public KTScreenFactory {
  public:
    // The model must outlive the screens made.
    explicit KTAppScreens(KTAppModel& model) : model_(model) {}
    ~KTAppScreens() override;

    std::shared_ptr<KTBaseViewController> makeFilterController(KTNavigationController& owner) override;
    std::shared_ptr<KTTasksScreen> makeTasksViewController(KTNavigationController& owner) override;
    std::shared_ptr<KTTimerScreen> makeTimerViewController(KTNavigationController& owner) override;
    std::unique_ptr<KTDetailsWindow> makeCommentsViewController(KTNavigationController& owner) override;
    void showWindow(Window window) override;

  private:
    KTAppModel& model_;
    std::map<Window, QPointer<QLabel>> windows_;
};
