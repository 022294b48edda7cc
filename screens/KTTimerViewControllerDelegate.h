#pragma once

#include <cstdint>
#include <functional>
#include <string>

class KTAppSettings;
class KTTasksListModel;

// What the timer screen asks its owner (the navigation controller). The signatures match the
// root controller's where it already answers them.
class KTTimerViewControllerDataSource {
  public:
    virtual ~KTTimerViewControllerDataSource() = default;
    // Null while there is no task list.
    virtual KTTasksListModel* tasksList() const = 0;
    virtual KTAppSettings* appSettings() const = 0;
    virtual std::uint64_t timerViewControllerTodayCompletedPomodoros() const = 0;
};

// Every action of the timer screen: the screen changes neither the timer nor the selection itself.
class KTTimerViewControllerDelegate {
  public:
    virtual ~KTTimerViewControllerDelegate() = default;
    virtual void timerViewControllerSetSelectedTaskID(const std::string& id) = 0;
    // The one-button action.
    virtual void timerViewControllerStartStopTimerButtonPressed() = 0;
    virtual void timerViewControllerSkipButtonPressed() = 0;
    // The completion learns whether a task was added.
    virtual void timerViewControllerAddTaskWithTitle(const std::string& title,
                                                     std::function<void(bool)> completion) = 0;
    // Leave the screen for the task list.
    virtual void timerViewControllerTasksListButtonDidPressed() = 0;
    // Sent on every refresh (0.5 s): the place to keep an open reports window live.
    virtual void timerViewControllerTimerSchedule() = 0;
    // The options menu: the windows and the quit request belong to the owner.
    virtual void timerViewControllerShowReports() = 0;
    virtual void timerViewControllerShowSettings() = 0;
    virtual void timerViewControllerShowAbout() = 0;
    virtual void timerViewControllerQuit() = 0;
    // The news badge over the options button, and what a click on it (or on the options button
    // while it shows) opens.
    virtual bool timerViewControllerNeedShowNewsBadge() const = 0;
    virtual void timerViewControllerOpenNews() = 0;
};
