/*
 * Groups a container's completed, non-rest records by task and keeps the groups current without a
 * rebuild. The constructor files the children in the order it walks them, add puts one record at
 * its sorted place, and both pick the group through keyFor, which remembers each data source
 * answer for answersHold to ask again. A listed record whose start or task changed has to go
 * through remove before add, because add searches by current start times and does not look for an
 * existing entry.
 */
#include "timer/KTPomodorosTaskIndex.h"

#include "timer/KTPomodorosContainer.h"
#include "timer/KTPomodorosContainerDataSource.h"
#include "timer/ZKTimerProtocol.h"

#include <algorithm>
#include <iterator>

namespace {

// The task that collects records of tasks outside the timer's list.
const std::string kDefaultTaskId = "KTDefaultTask";

bool isListed(const KTPomodoro& pomodoro) {
    return pomodoro.hasPossibleTimes() && pomodoro.completionState() == ZKTimerState::Completed &&
           !pomodoro.isRest();
}

} // namespace

KTPomodorosTaskIndex::KTPomodorosTaskIndex(const KTPomodorosContainer& records)
    : source_(records.dataSource()) {
    for (const auto& child : records.fastEnumerator()) {
        auto pomodoro = std::dynamic_pointer_cast<KTPomodoro>(child);
        // Nothing is sorted here: the lists are in start order because the children are, and the
        // binary search in add relies on that.
        if (pomodoro && isListed(*pomodoro)) byTaskId_[keyFor(records, *pomodoro)].push_back(std::move(pomodoro));
    }
}

const std::string& KTPomodorosTaskIndex::keyFor(const KTPomodorosContainer& records, const KTPomodoro& pomodoro) {
    // Work without a task is the default task's, as is that of a task that is gone: so every
    // record of the user's total is some task's.
    const std::string& taskID = pomodoro.parentTaskID() ? *pomodoro.parentTaskID() : kDefaultTaskId;
    auto [answer, isNew] = answers_.try_emplace(taskID, false);
    // Without a data source the answer is false, which files the record under the default task.
    if (isNew) answer->second = source_ && source_->pomodorsContainerDoesTaskWithIDVisibleInPomodoro(records, taskID);
    return answer->second ? answer->first : kDefaultTaskId;
}

bool KTPomodorosTaskIndex::answersHold(const KTPomodorosContainer& records) const {
    return std::all_of(answers_.begin(), answers_.end(), [&](const auto& answer) {
        return (source_ && source_->pomodorsContainerDoesTaskWithIDVisibleInPomodoro(records, answer.first)) ==
               answer.second;
    });
}

void KTPomodorosTaskIndex::remove(const std::unordered_set<const KTPomodoro*>& records) {
    if (records.empty()) return;
    for (auto entry = byTaskId_.begin(); entry != byTaskId_.end();) {
        std::erase_if(entry->second, [&](const auto& pomodoro) { return records.contains(pomodoro.get()); });
        // A task that loses its last record loses its entry too, so byTaskId() shows no empty
        // lists.
        entry = entry->second.empty() ? byTaskId_.erase(entry) : std::next(entry);
    }
}

void KTPomodorosTaskIndex::add(const KTPomodorosContainer& records, std::shared_ptr<KTPomodoro> pomodoro) {
    if (!isListed(*pomodoro)) return;
    PomodorosArray& list = byTaskId_[keyFor(records, *pomodoro)];
    const double start = pomodoro->startTimeStamp();
    const auto startOf = [](const std::shared_ptr<KTPomodoro>& listed) { return listed->startTimeStamp(); };
    const auto same = std::ranges::equal_range(list, start, {}, startOf);
    const auto from = same.begin();
    auto to = same.end();
    if (from != to) {
        // Records that start together keep the container's order, where they lie side by side.
        std::vector<const KTPomodoro*> together;
        for (std::size_t i = records.indexOfFirstPomodoroStartingAt(start); i < records.totalChildsCount(); ++i) {
            const KTPomodoro* next = records.countedPomodoroAt(i);
            if (!next || next->startTimeStamp() != start) break;
            together.push_back(next);
        }
        // A record not found in the run ranks as together.size(), after those found.
        const auto rank = [&](const KTPomodoro* listed) {
            return std::find(together.begin(), together.end(), listed) - together.begin();
        };
        const auto mine = rank(pomodoro.get());
        // If the container holds A, B, C with one start and the list has A and C, adding B (rank
        // 1) stops before C (rank 2), giving A, B, C.
        to = std::partition_point(from, to, [&](const auto& listed) { return rank(listed.get()) < mine; });
    }
    list.insert(to, std::move(pomodoro));
}
