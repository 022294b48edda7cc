#pragma once

#include "timer/KTPomodoro.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class KTPomodorosContainer;
class KTTask;
class KTTasksList;

// A task's completed work records as the reports read them: the interval container's by-task list
// (start order), searched by binary search instead of scanned, and without a copy.
namespace ReportRecords {

using Records = std::vector<std::shared_ptr<KTPomodoro>>;

// The task's records; valid until the records next change.
const Records& ofTask(const KTTasksList& list, const KTTask& task);

// Positions [first, last) of the records started at or after start and before end.
struct Positions {
    std::size_t first = 0, last = 0;
};
Positions startedIn(const Records& records, double start, double end);

// Widens [start, end] over a task's records (in start order) as the task's totalTimeInterval does:
// to a second before the first when it starts earlier, and a second past each one after the end.
void widenBy(const Records& records, double& start, double& end);

// A task's sum of planned lengths: whole seconds after each record, never below 0.
std::uint64_t addWholeSeconds(std::uint64_t sum, double seconds);

// A task's answers for one span, the same as KTTask's own.
struct Sums {
    std::uint64_t count = 0;
    std::uint64_t seconds = 0;
    double work = 0;
};
Sums completedIn(const Records& records, double start, double end);

// Calls the visitor with each record of the interval container, in start order, that started at
// or after start and before end and has possible times; the first one is found by binary search.
void forEachStartedIn(const KTPomodorosContainer& records, double start, double end,
                      const std::function<void(const KTPomodoro&)>& visit);

// Each task's sums of its work records in that state (completed, or skipped: a task's own records
// are only its completed ones) started in the span: completed ones from each task's records in the
// by-task index, skipped ones from one pass over the span's records. A record goes to its task as
// the by-task index files it (to the default task when it has no task or its own does not count).
// Tasks without such records in the span are absent. The keys are valid until the tasks next change.
using SumsByTask = std::unordered_map<const KTTask*, Sums>;
SumsByTask workByTaskIn(KTTasksList& list, double start, double end, std::int64_t state);

} // namespace ReportRecords
