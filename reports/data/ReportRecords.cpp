/*
 * Counts and sums the records that started in a half-open time span, for one task or for all tasks
 * at once. A single task's start-ordered list is cut to a range of positions by binary search and
 * only that range is added up. Skipped work has no such list, so it is gathered in one ordered
 * pass over the whole container and sorted to tasks by id. Both ways add lengths through the same
 * whole-second step and keep an unrounded total beside it.
 */
#include "reports/data/ReportRecords.h"

#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/ZKTimerProtocol.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace ReportRecords {

const Records& ofTask(const KTTasksList& list, const KTTask& task) {
    // Static, so that the reference returned for a task without records stays valid after the
    // call.
    static const Records none;
    const auto& byTask = list.pomodorosContainer()->pomodorosArrayByTaskIdDictionary();
    const auto found = byTask.find(task.ID());
    return found == byTask.end() ? none : found->second;
}

Positions startedIn(const Records& records, double start, double end) {
    const auto startsBefore = [](double time) {
        return [time](const std::shared_ptr<KTPomodoro>& record) { return record->startTimeStamp() < time; };
    };
    const auto first = std::partition_point(records.begin(), records.end(), startsBefore(start));
    // Searching on from first keeps last from falling below it, so an end before the start gives
    // an empty range.
    const auto last = std::partition_point(first, records.end(), startsBefore(end));
    return {std::size_t(first - records.begin()), std::size_t(last - records.begin())};
}

void widenBy(const Records& records, double& start, double& end) {
    if (records.empty()) return;
    // With an end of 100 and records at 100, 100.5 and 103, the first leaves the end alone, the
    // second moves it to 101.5 and the third to 104.
    if (const double first = records.front()->startTimeStamp(); first < start) start = first - 1;
    // Only a record after the end moves it, each time a second past that record.
    for (std::size_t i = startedIn(records, end, end).last; i < records.size(); ++i)
        if (const double at = records[i]->startTimeStamp(); at > end) end = at + 1;
}

std::uint64_t addWholeSeconds(std::uint64_t sum, double seconds) {
    const double total = double(sum) + seconds;
    // Written as a negation so that NaN also gives 0. The fraction is dropped at every step: two
    // lengths of 1.6 give 1, then 2, not 3.
    if (!(total > 0)) return 0;
    // The bound is 2 to the 64th; converting a double that large to the integer type would be
    // undefined.
    if (total >= 18446744073709551616.0) return UINT64_MAX;
    return std::uint64_t(total);
}

Sums completedIn(const Records& records, double start, double end) {
    Sums sums;
    const Positions at = startedIn(records, start, end);
    for (std::size_t i = at.first; i < at.last; ++i) {
        const double length = records[i]->commonTimeInterval();
        ++sums.count;
        sums.seconds = addWholeSeconds(sums.seconds, length);
        sums.work += length;
    }
    return sums;
}

void forEachStartedIn(const KTPomodorosContainer& records, double start, double end,
                      const std::function<void(const KTPomodoro&)>& visit) {
    for (std::size_t i = records.indexOfFirstPomodoroStartingAt(start); i < records.totalChildsCount(); ++i) {
        const KTPomodoro* record = records.countedPomodoroAt(i);
        if (!record) continue;
        // Stopping here relies on the start order; a null entry is passed over above and does not
        // end the pass.
        if (record->startTimeStamp() >= end) break;
        visit(*record);
    }
}

SumsByTask workByTaskIn(KTTasksList& list, double start, double end, std::int64_t state) {
    const KTPomodorosContainer& records = *list.pomodorosContainer();
    SumsByTask sums;
    if (state == ZKTimerState::Completed) {
        // Each task's records in the span by binary search: a long span costs its records, not a
        // hash of each one's task id.
        for (const auto& [id, ofTask] : records.pomodorosArrayByTaskIdDictionary()) {
            const Sums work = completedIn(ofTask, start, end);
            if (work.count == 0) continue;
            // An id that no longer resolves to a task is dropped here, not moved to the default
            // task.
            if (const KTTask* task = list.taskByID(id).get()) sums[task] = work;
        }
        return sums;
    }
    const KTTask* const defaultTask = list.taskByID(KTTask::defaultTaskID()).get();
    // The sums each task id of a record adds to (none for a task that counts nowhere), keyed by the
    // records' own ids, which outlive the pass; a map's entries stay where they are.
    std::unordered_map<std::string_view, Sums*> sumsOfId;
    forEachStartedIn(records, start, end, [&](const KTPomodoro& record) {
        if (record.completionState() != state || record.isRest()) return;
        const std::string& id = record.parentTaskID() ? *record.parentTaskID() : KTTask::defaultTaskID();
        auto [entry, isNew] = sumsOfId.try_emplace(id, nullptr);
        if (isNew) {
            // Visibility is looked up once per distinct id; several ids may end up sharing the
            // default task's sums.
            const KTTask* owner = list.pomodorsContainerDoesTaskWithIDVisibleInPomodoro(records, id)
                                      ? list.taskByID(id).get()
                                      : defaultTask;
            if (owner) entry->second = &sums[owner];
        }
        // The null entry stays in the map, so later records with that id are passed over without
        // another lookup.
        if (!entry->second) return;
        Sums& task = *entry->second;
        const double length = record.commonTimeInterval();
        ++task.count;
        task.seconds = addWholeSeconds(task.seconds, length);
        task.work += length;
    });
    return sums;
}

} // namespace ReportRecords
