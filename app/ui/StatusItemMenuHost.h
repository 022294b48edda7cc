#pragma once

#include "app/ui/KTMenuCommands.h"

class QtStatusItem;

// The menu commands' windows as the status item holds them: its main window and the task details
// window beside it.
class StatusItemMenuHost : public KTMenuHost {
  public:
    explicit StatusItemMenuHost(QtStatusItem& status) : status_(status) {}

    bool isMainWindowKey() const override;
    void makeMainWindowKey() override;
    bool isDetailsWindowKey() const override;
    bool isDetailsWindowVisible() const override;
    void showHideInfoPanel() override;
    void detailsDeleteButtonPressed() override;
    void beep() override;

  private:
    QtStatusItem& status_;
};
