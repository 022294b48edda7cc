#pragma once

#include "reports/data/KTFilteredTaskContainer.h"

#include <cstdint>
#include <vector>

// The bars of a report period in the user's calendar (Calendar::current()): their step, number
// and spans, and their sums built in one pass over the period's records.
//
// Every bar starts at a local midnight (the first at the period start) and ends where the next
// one starts, the last at the period end; a record counts in the bar it started in, so the bars
// cover the period and sum to its total. No bar is empty: a period ending at a bar's start has no
// bar there. Days, weeks and months are calendar units, so a bar stays on midnights across
// daylight-saving changes, and a week bar is always one week.
namespace ReportBars {

enum Step : std::int64_t { Day = 0, Week = 1, Month = 2 };

// The end of a period in whole days: the end itself at a midnight, else the next midnight (a period
// running to now takes in the whole of today).
double wholeDaysEnd(double end);

// A year or more from the start to a day after the period's last day gives months; more than a
// month, weeks.
Step stepForPeriod(double start, double end);
long numberOfBars(Step step, double start, double end);

struct Span {
    double start = 0, end = 0;
    bool operator==(const Span&) const = default;
};
std::vector<Span> barSpans(Step step, double start, double end);

// Completed work intervals and their whole seconds per bar.
struct Sums {
    std::vector<std::uint64_t> counts;
    std::vector<std::int64_t> seconds;
};
// The answers of the container's completedPomodorosCountInTimeInterval and
// completedPomodorosDurationInTimeInterval for each bar, from the period's records taken once and
// each dropped into its bar by binary search over the bar starts.
Sums sumBars(const KTFilteredTaskContainer& container, const std::vector<Span>& bars);

} // namespace ReportBars
