/*
 * Lets a list widget pull its content from its owner: the row count first, then the title and
 * amounts of each row from 0 to count - 1.
 */
#pragma once

#include <QString>
#include <cstdint>

class KTTaskPomodoroList;

// The tasks with work in the clicked bar and their amounts.
class KTTaskPomodoroListDataSource {
  public:
    virtual ~KTTaskPomodoroListDataSource() = default;
    virtual std::int64_t countTaskInPomodoroList(const KTTaskPomodoroList& list) = 0;
    virtual QString titleTaskAtIndex(const KTTaskPomodoroList& list, std::int64_t row) = 0;
    virtual std::int64_t countPomodoroForTaskAtIndex(const KTTaskPomodoroList& list, std::int64_t row) = 0;
    // Whole seconds.
    virtual std::int64_t pomodorosDurationForTaskAtIndex(const KTTaskPomodoroList& list, std::int64_t row) = 0;
    // Asked for separately; the list does not add up its rows.
    virtual std::int64_t totalpomodorosCount(const KTTaskPomodoroList& list) = 0;
    virtual std::int64_t totalpomodorosDuration(const KTTaskPomodoroList& list) = 0;
};
