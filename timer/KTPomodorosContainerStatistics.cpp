// The interval container's statistics, by-task index, manual entry and overlap checks.
#include "model/ZKTimeInterval.h"
#include "platform/foundation/ZKLog.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/ZKTimerProtocol.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace {

// The gap left between a record placed by hand and the record it was moved before.
constexpr double kGap = 0.1;
// Containment keeps this much room at both ends (as KTPomodoro's overlap test).
constexpr double kMargin = 0.001;

// The start of the record at a position (found crossing, so a record).
double startOf(const KTPomodorosContainer& container, std::size_t index) {
    return static_cast<const KTPomodoro&>(*container.totalChildAtIndex(index)).startTimeStamp();
}

bool crosses(const KTPomodoro& a, const KTPomodoro& b) {
    return a.hasCrossWithPomodoro(b) || b.hasCrossWithPomodoro(a);
}

// How far each prefix of the children reaches: the running maximum of every record's start and
// end. A record whose start lies past the reach of a prefix overlaps nothing in it, which keeps
// the overlap searches of manual entry local instead of scanning all records.
class Reach {
  public:
    explicit Reach(const ZKTreeItem& container) {
        double reach = -std::numeric_limits<double>::infinity();
        reach_.reserve(container.totalChildsCount());
        for (const auto& child : container.fastEnumerator()) {
            if (const auto* pomodoro = dynamic_cast<const KTPomodoro*>(child.get());
                pomodoro && pomodoro->hasPossibleTimes())
                reach = std::max({reach, pomodoro->startTimeStamp(), pomodoro->endTimeStamp()});
            reach_.push_back(reach);
        }
    }
    // Whether nothing at or before the position can overlap a record starting at the time stamp.
    bool endsBefore(std::size_t index, double timeStamp) const { return reach_[index] < timeStamp - kMargin; }
    // The first position that might overlap a record starting at the time stamp.
    std::size_t firstReaching(double timeStamp) const {
        return static_cast<std::size_t>(
            std::partition_point(reach_.begin(), reach_.end(),
                                 [&](double r) { return r < timeStamp - kMargin; }) -
            reach_.begin());
    }

  private:
    std::vector<double> reach_;
};

// The first child in child order that overlaps the record; ZKNotFound when none does.
std::size_t firstCrossingIndex(const KTPomodorosContainer& container, const Reach& reach,
                               const KTPomodoro& pomodoro) {
    const double start = pomodoro.startTimeStamp();
    const double last = std::max(start, pomodoro.endTimeStamp()) + kMargin;
    for (std::size_t i = reach.firstReaching(start); i < container.totalChildsCount(); ++i) {
        const auto* child = dynamic_cast<const KTPomodoro*>(container.totalChildAtIndex(i).get());
        if (!child || child == &pomodoro || !child->hasPossibleTimes()) continue;
        // Children are sorted by start: from here on none can overlap.
        if (child->startTimeStamp() >= last) break;
        if (crosses(*child, pomodoro)) return i;
    }
    return ZKNotFound;
}

// Scanning backwards from the position, the first other child that overlaps the record.
std::size_t lastCrossingIndexFrom(const KTPomodorosContainer& container, const Reach& reach,
                                  const KTPomodoro& pomodoro, std::size_t from) {
    const double start = pomodoro.startTimeStamp();
    for (std::size_t i = std::min(from, container.totalChildsCount() - 1) + 1; i-- > 0;) {
        if (reach.endsBefore(i, start)) break;
        const auto* child = dynamic_cast<const KTPomodoro*>(container.totalChildAtIndex(i).get());
        if (child && child != &pomodoro && child->hasPossibleTimes() && crosses(*child, pomodoro)) return i;
    }
    return ZKNotFound;
}

// Moves the record earlier, before each record it meets, until it overlaps none.
void moveBeforeCrossings(const KTPomodorosContainer& container, const Reach& reach, KTPomodoro& pomodoro) {
    // A negative length would move it later, and around for ever.
    const double length = std::max(0.0, pomodoro.commonTimeInterval());
    std::size_t from = container.totalChildsCount() - 1;
    for (std::size_t i; (i = lastCrossingIndexFrom(container, reach, pomodoro, from)) != ZKNotFound; from = i)
        pomodoro.setStartTimeStamp(startOf(container, i) - length - kGap);
}

} // namespace

// ---- Statistics ----------------------------------------------------------------------------------

std::uint64_t KTPomodorosContainer::countWorkPomodorosInTimeInterval(const ZKTimeInterval& range,
                                                                     std::int64_t state) const {
    std::uint64_t count = 0;
    for (std::size_t i = indexOfFirstPomodoroStartingAt(range.startTimeStamp()); i < totalChildsCount();
         ++i) {
        const KTPomodoro* pomodoro = countedPomodoroAt(i);
        if (!pomodoro) continue;
        if (pomodoro->startTimeStamp() >= range.endTimeStamp()) break;
        if (pomodoro->completionState() == state && !pomodoro->isRest()) ++count;
    }
    return count;
}

std::uint64_t KTPomodorosContainer::completedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const {
    return countWorkPomodorosInTimeInterval(range, ZKTimerState::Completed);
}

std::uint64_t KTPomodorosContainer::completedPomodorosCountToday() const {
    const double now = ZKDate::date();
    if (!todayCount_ || todayCount_->changeCount != changeCount_ || !(now >= todayCount_->dayStart) ||
        !(now < todayCount_->dayEnd)) {
        const auto day = ZKTimeInterval::dayForTimeStamp(now);
        if (!day) return 0;
        todayCount_ = DayCount{changeCount_, day->startTimeStamp(), day->endTimeStamp(),
                               completedPomodorosCountInTimeInterval(*day)};
    }
    return todayCount_->count;
}

std::int64_t KTPomodorosContainer::skipedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const {
    return static_cast<std::int64_t>(countWorkPomodorosInTimeInterval(range, ZKTimerState::Skipped));
}

std::int64_t
KTPomodorosContainer::completedPomodorosDurationInTimeInterval(const ZKTimeInterval& range) const {
    std::int64_t total = 0;
    for (std::size_t i = indexOfFirstPomodoroStartingAt(range.startTimeStamp()); i < totalChildsCount();
         ++i) {
        const KTPomodoro* pomodoro = countedPomodoroAt(i);
        if (!pomodoro) continue;
        if (pomodoro->startTimeStamp() >= range.endTimeStamp()) break;
        if (pomodoro->completionState() == ZKTimerState::Completed && !pomodoro->isRest())
            total = static_cast<std::int64_t>(
                std::trunc(static_cast<double>(total) + pomodoro->commonTimeInterval()));
    }
    return total;
}

std::shared_ptr<ZKTimeInterval> KTPomodorosContainer::totalTimeInterval() const {
    auto range = ZKTimeInterval::clearTimeInterval();
    std::size_t counted = 0;
    for (const auto& child : fastEnumerator()) {
        const auto* pomodoro = dynamic_cast<const KTPomodoro*>(child.get());
        if (!pomodoro || !pomodoro->hasPossibleTimes()) continue;
        const double start = pomodoro->startTimeStamp();
        if (start < range->startTimeStamp()) range->setStartTimeStamp(start - 1);
        if (start > range->endTimeStamp()) range->setEndTimeStamp(start + 1);
        ++counted;
    }
    return counted > 0 ? range : ZKTimeInterval::clearTimeInterval();
}

const KTPomodorosContainer::PomodorosByTaskId&
KTPomodorosContainer::pomodorosArrayByTaskIdDictionary() const {
    const bool askAgain = std::exchange(answersMayHaveChanged_, false);
    if (taskIndex_ && (taskIndex_->source() != dataSource() || (askAgain && !taskIndex_->answersHold(*this))))
        taskIndex_.reset();
    if (!taskIndex_) taskIndex_.emplace(*this);
    // An index set aside for the end of a splice's bracket is restored without having been asked.
    if (indexWhileLoading_) answersMayHaveChanged_ = askAgain;
    return taskIndex_->byTaskId();
}

// ---- Manual entry --------------------------------------------------------------------------------

std::shared_ptr<KTPomodoro> KTPomodorosContainer::pomodoroWith(double duration,
                                                               const std::optional<std::string>& parentTaskID,
                                                               double startTimeStamp) {
    auto pomodoro = create<KTPomodoro>();
    pomodoro->setIsRest(false);
    pomodoro->setNeedsReloading(false);
    pomodoro->setCompletionState(ZKTimerState::Completed);
    pomodoro->setParentTaskID(parentTaskID);
    pomodoro->setCommonTimeInterval(duration);
    pomodoro->setStartTimeStamp(startTimeStamp);
    return pomodoro;
}

void KTPomodorosContainer::addPomodoro(const std::shared_ptr<KTPomodoro>& pomodoro) {
    if (!pomodoro) return;
    const Reach reach(*this);
    const double length = std::max(0.0, pomodoro->commonTimeInterval());
    for (std::size_t i; (i = firstCrossingIndex(*this, reach, *pomodoro)) != ZKNotFound;)
        pomodoro->setStartTimeStamp(startOf(*this, i) - length - kGap);
    insertPomodoroInOrder(pomodoro);
    followRecordIfLater(*pomodoro);
}

void KTPomodorosContainer::addPomodorosCount(std::int64_t count, double duration,
                                             const std::optional<std::string>& taskID) {
    if (count > 0) {
        // New records are placed against the present ones only: each ends before the one made
        // just before it, so they never overlap one another.
        const Reach reach(*this);
        PomodorosArray made;
        double start = ZKDate::date() - duration;
        for (std::int64_t i = 0; i < count; ++i) {
            auto pomodoro = pomodoroWith(duration, taskID, start);
            if (totalChildsCount() > 0) moveBeforeCrossings(*this, reach, *pomodoro);
            start = pomodoro->startTimeStamp() - duration - kGap;
            made.push_back(std::move(pomodoro));
        }
        beginLoading();
        insertPomodorosInOrder({std::next(made.rbegin()), made.rend()});
        endLoading();
        insertPomodoroInOrder(made.back());
        followRecordIfLater(*made.front()); // the latest of them
    }
    sortPomodoros();
}

std::shared_ptr<KTPomodoro>
KTPomodorosContainer::crossedPomodoroForPomodoro(const KTPomodoro& pomodoro,
                                                 std::size_t* lastCrossingIndex) const {
    if (totalChildsCount() == 0) return nullptr;
    const std::size_t from = lastCrossingIndex ? *lastCrossingIndex : totalChildsCount() - 1;
    const std::size_t index = lastCrossingIndexFrom(*this, Reach(*this), pomodoro, from);
    if (index == ZKNotFound) return nullptr;
    if (lastCrossingIndex) *lastCrossingIndex = index;
    return std::dynamic_pointer_cast<KTPomodoro>(totalChildAtIndex(index));
}

std::int32_t KTPomodorosContainer::doesPomodoroHaveCrosses(const KTPomodoro& pomodoro, double startTimeStamp,
                                                           double duration) {
    if (duration == 0) return KTPomodoro::ZeroDuration;
    if (duration < 0) return KTPomodoro::NegativeDuration;
    const double end = startTimeStamp + duration;
    if (end > ZKDate::date()) return KTPomodoro::EndsAfterNow;
    for (const auto& child : fastEnumerator()) {
        const auto* other = dynamic_cast<const KTPomodoro*>(child.get());
        if (!other || other == &pomodoro || !other->hasPossibleTimes()) continue;
        // Any shared stretch refuses, a range inside the other or equal to it too; touching is fine.
        const double otherStart = other->startTimeStamp();
        const double otherEnd = otherStart + other->commonTimeInterval();
        if (otherStart < end && otherEnd > startTimeStamp) return KTPomodoro::CrossesOtherPomodoro;
    }
    return KTPomodoro::Acceptable;
}
