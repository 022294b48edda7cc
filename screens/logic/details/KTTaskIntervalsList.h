#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KTPomodoro;
class KTTask;

// The completed work intervals of one task as list rows: newest first in the details window's
// intervals tab, oldest first in the count editor's detail list. Edits and deletions name the
// interval by the id captured when the user began, so ticks and syncs that move rows meanwhile
// never redirect them.
class KTTaskIntervalsList {
  public:
    enum class Order { NewestFirst, OldestFirst };
    explicit KTTaskIntervalsList(Order order) : order_(order) {}

    void setTask(std::shared_ptr<KTTask> task) { task_ = std::move(task); }
    const std::shared_ptr<KTTask>& task() const { return task_; }

    std::size_t numberOfRows() const;
    // The interval index of a row and back (the same rule both ways); 0 past the end.
    std::size_t intervalIndexForRow(std::size_t row) const;
    std::size_t rowForIntervalIndex(std::size_t index) const { return intervalIndexForRow(index); }
    // Null past the end.
    std::shared_ptr<KTPomodoro> pomodoroForRow(std::size_t row) const;
    // Every row's interval, in row order, read in one pass.
    std::vector<std::shared_ptr<KTPomodoro>> pomodorosInRowOrder() const;
    // The row of the task's interval with that id; none when it is no longer among them.
    std::optional<std::size_t> rowOfPomodoroWithID(std::string_view id) const;
    // Whom a row shows: "" past the end.
    std::string pomodoroIDForRow(std::size_t row) const;

    // A new start or length for the interval with that id, checked first: a refusal shows its alert
    // and changes nothing. Answers the check's code; 0 for an interval no longer listed (nothing done).
    std::int32_t commitStartTimeStamp(std::string_view id, double start);
    std::int32_t commitDuration(std::string_view id, double seconds);
    // The minutes typed into a duration editor, in seconds (0 without digits).
    static double durationFromText(std::string_view text);

    // Adds an interval ending now (earlier when it would overlap another); answers its id, "" without a task.
    std::string addPomodoro();
    // Asks before deleting the interval with that id; on Delete removes it when the task and it are
    // still there and runs `deleted`. No id (no selection) only beeps.
    void deletePomodoroWithQuestion(const std::optional<std::string>& id, std::function<void()> deleted);
    // Deletes the interval with that id at once; answers whether it went. No id, or an interval no
    // longer listed, deletes nothing and logs.
    bool deletePomodoro(const std::optional<std::string>& id);
    // The row to select after deleting `row` from a list that now has `rows` rows.
    static std::optional<std::size_t> rowToSelectAfterDeleting(std::size_t row, std::size_t rows);

  private:
    std::shared_ptr<KTPomodoro> pomodoroWithID(std::string_view id) const;

    Order order_;
    std::shared_ptr<KTTask> task_;
};
