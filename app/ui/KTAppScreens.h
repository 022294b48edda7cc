#pragma once

#include "app/ui/KTScreens.h"
#include "reports/KTBaseWindowController.h"
#include "screens/logic/KTTasksViewPorts.h"

#include <QPointer>
#include <map>
#include <optional>

class KTAppModel;
class QLabel;

// The running application's screens: the real filter panel, task list, timer screen and reports
// window; plain stand-ins for the details window and the other windows of the timer menu until
// their own builds land. The
// real screens reach the persisted model through `model`. It also opens the settings window for the
// task list's log-in question, keeping the launch action for the real window (the stand-in has none).
class KTAppScreens : public KTScreenFactory, public KTSettingsWindowOpener, private KTBaseWindowControllerDataSource {
  public:
    // The model must outlive the screens made.
    explicit KTAppScreens(KTAppModel& model) : model_(model) {}
    ~KTAppScreens() override;

    std::shared_ptr<KTBaseViewController> makeFilterController(KTNavigationController& owner) override;
    std::shared_ptr<KTTasksScreen> makeTasksViewController(KTNavigationController& owner) override;
    std::shared_ptr<KTTimerScreen> makeTimerViewController(KTNavigationController& owner) override;
    std::unique_ptr<KTDetailsWindow> makeCommentsViewController(KTNavigationController& owner) override;
    void showWindow(Window window) override;
    void updateWindows() override;

    // KTSettingsWindowOpener
    void openSettingsWithLaunchAction(int action) override;
    void closeSettingsWindow() override;
    // The launch action of the settings window opened for the log-in question while it is open.
    std::optional<int> settingsLaunchAction() const;

  private:
    // KTBaseWindowControllerDataSource
    std::shared_ptr<KTTasksList> tasksList() override;
    KTAppSettings* appSettings() override;

    KTAppModel& model_;
    std::map<Window, QPointer<QWidget>> windows_;
    std::optional<int> settingsLaunchAction_;
};
