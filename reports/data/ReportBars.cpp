#include "reports/data/ReportBars.h"

#include "platform/foundation/Calendar.h"
#include "reports/data/ReportRecords.h"
#include "tasks/KTTasksList.h"
#include "timer/ZKTimerProtocol.h"
#include "util/CalendarHelpers.h"

#include <algorithm>
#include <cmath>

namespace ReportBars {

namespace {

// The start of the bar after the one that holds the date.
double nextBarStart(Step step, double date) {
    switch (step) {
    case Day: return CalendarHelpers::firstMomentOfNextDayForDate(date);
    case Week: return CalendarHelpers::firstDayOfFollowingWeekForDate(date);
    case Month: return CalendarHelpers::firstDayOfNextMonthForDate(date);
    }
    return date;
}

// The bar whose span holds the time stamp; none in a gap or outside.
std::optional<std::size_t> barHolding(const std::vector<Span>& bars, double timeStamp) {
    const auto after = std::partition_point(bars.begin(), bars.end(),
                                            [&](const Span& bar) { return bar.start <= timeStamp; });
    if (after == bars.begin()) return std::nullopt;
    const std::size_t index = std::size_t(after - bars.begin()) - 1;
    return timeStamp < bars[index].end ? std::optional(index) : std::nullopt;
}

// Every record of the user, summed as the interval container does.
void sumAllRecords(const KTPomodorosContainer& records, const std::vector<Span>& bars, Sums& sums) {
    ReportRecords::forEachStartedIn(records, bars.front().start, bars.back().end, [&](const KTPomodoro& record) {
        if (record.completionState() != ZKTimerState::Completed || record.isRest()) return;
        const auto bar = barHolding(bars, record.startTimeStamp());
        if (!bar) return;
        ++sums.counts[*bar];
        sums.seconds[*bar] = std::int64_t(std::trunc(double(sums.seconds[*bar]) + record.commonTimeInterval()));
    });
}

// Each task's records, summed per task as the task does, then added up per bar.
void sumTaskRecords(const KTTasksList& list, const KTFilteredTaskContainer::TasksArray& tasks,
                    const std::vector<Span>& bars, Sums& sums) {
    for (const auto& task : tasks) {
        const auto& records = ReportRecords::ofTask(list, *task);
        const auto at = ReportRecords::startedIn(records, bars.front().start, bars.back().end);
        std::optional<std::size_t> open;
        std::uint64_t taskSeconds = 0;
        const auto close = [&] {
            if (open) sums.seconds[*open] += std::int64_t(taskSeconds);
            taskSeconds = 0;
        };
        for (std::size_t i = at.first; i < at.last; ++i) {
            const auto bar = barHolding(bars, records[i]->startTimeStamp());
            if (!bar) continue;
            if (bar != open) {
                close();
                open = bar;
            }
            ++sums.counts[*bar];
            taskSeconds = ReportRecords::addWholeSeconds(taskSeconds, records[i]->commonTimeInterval());
        }
        close();
    }
}

} // namespace

double wholeDaysEnd(double end) {
    if (!Calendar::isDate(end)) return end;
    const double day = CalendarHelpers::dateWithNoTime(end);
    return day == end ? end : CalendarHelpers::firstMomentOfNextDayForDate(day);
}

Step stepForPeriod(double start, double end) {
    const auto calendar = Calendar::current();
    // Measured to a day after the period's last day at 23:59:58: the end is where the next span
    // begins, so a period of whole days ends at a midnight. A period running to now is measured
    // with the whole of today, so that its step holds all day, also in its first seconds.
    const double last = wholeDaysEnd(end);
    const double until = (last > start ? last - 2 : last) + 86400;
    const long years = calendar->difference(CalendarUnit::Year, start, until);
    if (years >= 1) return Month;
    const long months = calendar->difference(CalendarUnit::Month, start, until);
    if (months >= 2) return Week;
    if (months == 1) {
        const long days = calendar->difference(CalendarUnit::Day, calendar->adding(CalendarUnit::Month, 1, start), until);
        if (days >= 1) return Week;
    }
    return Day;
}

long numberOfBars(Step step, double start, double end) {
    return long(barSpans(step, start, end).size());
}

std::vector<Span> barSpans(Step step, double start, double end) {
    std::vector<Span> bars;
    for (double cursor = start; cursor < end;) {
        const double next = nextBarStart(step, cursor);
        bars.push_back({cursor, std::min(next, end)});
        // A calendar that cannot go further (absurd dates) ends the series.
        if (!(next > cursor)) break;
        cursor = next;
    }
    return bars;
}

Sums sumBars(const KTFilteredTaskContainer& container, const std::vector<Span>& bars) {
    Sums sums{std::vector<std::uint64_t>(bars.size()), std::vector<std::int64_t>(bars.size())};
    const KTTasksList* list = container.list();
    if (bars.empty() || !list) return sums;
    if (auto tasks = container.summedTasks())
        sumTaskRecords(*list, *tasks, bars, sums);
    else
        sumAllRecords(*list->pomodorosContainer(), bars, sums);
    return sums;
}

} // namespace ReportBars
