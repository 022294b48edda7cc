/*
 * Counts and sums the intervals recorded for a task. Nothing is cached: each call walks
 * pomodorosArray again. The counts and durations take work records of one state and leave out
 * rests, while totalTimeInterval looks at every record.
 */
#include "tasks/KTTask.h"
#include "timer/KTPomodoro.h"
#include "timer/ZKTimerProtocol.h"

#include <cmath>

namespace {

// Completed (or skipped) work records, in the data source's order, that the test accepts.
template <class Test>
std::vector<std::shared_ptr<KTPomodoro>> workRecords(const KTTask& task, std::int64_t state, Test test) {
    std::vector<std::shared_ptr<KTPomodoro>> records;
    // Null entries are skipped, and the caller's test runs last, on records that already fit.
    for (const auto& record : task.pomodorosArray())
        if (record && record->completionState() == state && !record->isRest() && test(*record))
            records.push_back(record);
    return records;
}

std::vector<std::shared_ptr<KTPomodoro>> completedIn(const KTTask& task, const ZKTimeInterval& range) {
    // A record belongs to a range by its start, so its whole length counts even if it runs past
    // the end.
    return workRecords(task, ZKTimerState::Completed,
                       [&](const KTPomodoro& record) { return record.wasStartedInTimeInterval(range); });
}

// Whole seconds of a sum; a damaged record's negative or not finite length cannot make it wrap.
std::uint64_t wholeSeconds(double seconds) {
    // Written as a negation so that NaN also gives 0.
    if (!(seconds > 0)) return 0;
    // From 2^64 on, the conversion to an integer would be undefined, so the result stops at the
    // maximum.
    if (seconds >= 18446744073709551616.0) return UINT64_MAX;
    return std::uint64_t(seconds);
}

} // namespace

std::uint64_t KTTask::completedPomodorosCount() const {
    return workRecords(*this, ZKTimerState::Completed, [](const KTPomodoro&) { return true; }).size();
}

std::uint64_t KTTask::completedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const {
    return completedIn(*this, range).size();
}

std::int64_t KTTask::skipedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const {
    return std::int64_t(workRecords(*this, ZKTimerState::Skipped, [&](const KTPomodoro& record) {
                            return record.wasStartedInTimeInterval(range);
                        }).size());
}

std::uint64_t KTTask::completedPomodorosDurationInTimeInterval(const ZKTimeInterval& range) const {
    std::uint64_t sum = 0;
    // The fraction is dropped after each record: two of 1500.6 s give 3000 here, but 3001.2 in
    // workTimeIntervalInTimeInterval.
    for (const auto& record : completedIn(*this, range))
        sum = wholeSeconds(double(sum) + record->commonTimeInterval());
    return sum;
}

double KTTask::workTimeIntervalInTimeInterval(const ZKTimeInterval& range) const {
    double sum = 0;
    for (const auto& record : completedIn(*this, range))
        sum += record->commonTimeInterval();
    return sum;
}

ZKTimeIntervalPtr KTTask::totalTimeInterval() const {
    ZKTimeIntervalPtr range = ZKTimeInterval::clearTimeInterval();
    for (const auto& record : pomodorosArray()) {
        if (!record) continue;
        const double start = record->startTimeStamp();
        // The extra second on each side keeps the starts strictly inside: starts at 1000 and 5000
        // give 999 to 5001. Ends of records play no part.
        if (start < range->startTimeStamp()) range->setStartTimeStamp(start - 1);
        if (start > range->endTimeStamp()) range->setEndTimeStamp(start + 1);
    }
    return range;
}
