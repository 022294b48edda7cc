#pragma once

#include "timer/KTPomodoro.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class KTPomodorosContainer;
class KTPomodorosContainerDataSource;

// The interval container's completed work records with possible times by task id, each list in the
// container's order (by start; equal starts as the container lists them). A record is under its
// task's id while the data source counts that task in the timer's list, else (no task id, a task
// that is gone or not counted) under the default task's. The data source's answers are kept per
// task id, so that a change of them is found without a walk of the records.
class KTPomodorosTaskIndex {
  public:
    using PomodorosArray = std::vector<std::shared_ptr<KTPomodoro>>;
    using PomodorosByTaskId = std::unordered_map<std::string, PomodorosArray>;

    // From every child of the container, asking its data source.
    explicit KTPomodorosTaskIndex(const KTPomodorosContainer& records);

    const PomodorosByTaskId& byTaskId() const { return byTaskId_; }
    KTPomodorosContainerDataSource* source() const { return source_; }
    // Whether the data source asked gives every answer it gave.
    bool answersHold(const KTPomodorosContainer& records) const;
    // Takes these records out wherever they are listed, whatever their values are now: one pass
    // over the lists, which holds no record's fields.
    void remove(const std::unordered_set<const KTPomodoro*>& records);
    // Lists a child of the container at its place when it counts; the container is in order.
    void add(const KTPomodorosContainer& records, std::shared_ptr<KTPomodoro> pomodoro);

  private:
    const std::string& keyFor(const KTPomodorosContainer& records, const KTPomodoro& pomodoro);

    PomodorosByTaskId byTaskId_;
    KTPomodorosContainerDataSource* source_ = nullptr;
    std::unordered_map<std::string, bool> answers_; // the data source's, per task id
};
