#pragma once

#include "app/ui/KTScreens.h"
#include "app/ui/KTSettingsWindowController.h"
#include "reports/KTBaseWindowController.h"
#include "screens/logic/KTTasksViewPorts.h"

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class KTAppModel;
class KTSettingsWindowServices;
class QLabel;

// The running application's screens: the real filter panel, task list, timer screen, details
// window, settings and reports windows; plain stand-ins for the timer menu's other windows until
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
    void settingsDidChangeBehindTheWindow() override;

    // KTSettingsWindowOpener
    void openSettingsWithLaunchAction(int action) override;
    void closeSettingsWindow() override;
    // The launch action of the settings window opened for the log-in question while it is open.
    std::optional<int> settingsLaunchAction() const;
    // The real settings window answers from these; without them a stand-in shows. A change closes
    // an open settings window, so clear them before they go.
    void setSettingsServices(KTSettingsWindowServices* services);
    KTSettingsWindowController* settingsWindowController() const { return settingsWindow_.get(); }
    // Makes the about window; without it a stand-in shows.
    void setAboutWindowFactory(std::function<QWidget*()> factory) { aboutWindowFactory_ = std::move(factory); }

  private:
    // A new settings window, replacing one opened before; one with a question open stays.
    void openSettingsWindow(std::optional<int> launchAction);
    void closeWindowsOtherThan(Window window);
    bool settingsWindowAsks() const;
    // The window re-reads the model on a tick of its own for as long as it lives: whichever screen
    // is shown, with the main window closed and the timer stopped.
    void followModel(KTBaseWindowController* window);

    // KTBaseWindowControllerDataSource
    std::shared_ptr<KTTasksList> tasksList() override;
    KTAppSettings* appSettings() override;

    KTAppModel& model_;
    std::map<Window, QPointer<QWidget>> windows_;
    std::optional<int> settingsLaunchAction_;
    KTSettingsWindowServices* settingsServices_ = nullptr;
    std::unique_ptr<KTSettingsWindowController> settingsWindow_;
    std::function<QWidget*()> aboutWindowFactory_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
