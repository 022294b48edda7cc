#pragma once

#include <optional>
#include <string>

class KTAppSettings;
class KTPomodorosContainer;

// What the interval container asks of its parent, the task list.
class KTPomodorosContainerDataSource {
  public:
    virtual ~KTPomodorosContainerDataSource() = default;

    // Every setting the container and its round manager read; null when there are none.
    virtual KTAppSettings* pomodorsContainer_appSettings(const KTPomodorosContainer&) = 0;
    // The task id each new record receives.
    virtual std::optional<std::string> pomodorsContainer_selectedTaskID(const KTPomodorosContainer&) = 0;
    // Whether the task with that id belongs to the timer's list; false for an unknown id.
    virtual bool pomodorsContainerDoesTaskWithIDVisibleInPomodoro(const KTPomodorosContainer&,
                                                                  const std::string& taskID) = 0;
};
