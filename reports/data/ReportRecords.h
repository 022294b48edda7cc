#pragma once

#include "timer/KTPomodoro.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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

// A task's sum of planned lengths: whole seconds after each record, never below 0.
std::uint64_t addWholeSeconds(std::uint64_t sum, double seconds);

// A task's answers for one span, the same as KTTask's own.
struct Sums {
    std::uint64_t count = 0;
    std::uint64_t seconds = 0;
    double work = 0;
};
Sums completedIn(const Records& records, double start, double end);

} // namespace ReportRecords
