/*
 * Holds one work or rest interval as a tree item and answers questions about its time span.
 * Setters pass each value to the tree item's property store under the key that the class
 * description registers. The end is not stored but derived from the start, the length and, for a
 * skipped interval, the skip time. Overlap and ordering build on that end and first rule out
 * records with impossible times, so damaged data neither blocks other intervals nor upsets
 * sorting. Whether a new start is allowed is decided by the parent container.
 */
#include "timer/KTPomodoro.h"

#include "model/ZKTimeInterval.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "timer/KTPomodoroDataSource.h"
#include "timer/KTPomodoroTimer.h"
#include "timer/TimerConfigurationObjects.h"
#include "timer/ZKTimerProtocol.h"

#include <cmath>
#include <limits>

namespace {

// Containment keeps this much room at both ends, so records that only touch do not overlap.
constexpr double kMargin = 0.001;

} // namespace

const ZKTreeItemClass& KTPomodoro::treeItemClass() {
    using T = KTPomodoro;
    // Built once, on first use. Each key must equal the string its setter passes to storeProperty,
    // so rename both together.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("KTPomodoro", ZKTreeItem::treeItemClass())
            .key("startTimeStamp", &T::startTimeStamp, &T::setStartTimeStamp)
            .key("completionState", &T::completionState, &T::setCompletionState)
            .key("commonTimeInterval", &T::commonTimeInterval, &T::setCommonTimeInterval)
            .key("isRest", &T::isRest, &T::setIsRest)
            .key("parentTaskID", &T::parentTaskID, &T::setParentTaskID)
            .key("roundIndex", &T::roundIndex, &T::setRoundIndex)
            .key("parentPomodoroID", &T::parentPomodoroID, &T::setParentPomodoroID)
            .key("resumeTimeStamp", &T::resumeTimeStamp, &T::setResumeTimeStamp)
            .key("skipTimeStamp", &T::skipTimeStamp, &T::setSkipTimeStamp)
            .define();
    return c;
}

void KTPomodoro::setDefaultValues() {
    ZKTreeItem::setDefaultValues();
    setStartTimeStamp(0);
    // 1500 seconds, a work interval of 25 minutes.
    setCommonTimeInterval(1500);
    setCompletionState(0);
    setIsRest(false);
}

std::shared_ptr<KTPomodoro> KTPomodoro::pomodoroWithTimer(const KTPomodoroTimer& timer) {
    // The new record gets no task or parent interval here; linking it is left to the caller.
    auto pomodoro = create<KTPomodoro>();
    pomodoro->setCompletionState(timer.completionState());
    pomodoro->setStartTimeStamp(timer.startTimeStamp());
    pomodoro->setSkipTimeStamp(timer.skipTimeStamp());
    pomodoro->setCommonTimeInterval(timer.duration());
    pomodoro->setRoundIndex(timer.roundIndex());
    pomodoro->setIsRest(timer.isRest());
    pomodoro->setResumeTimeStamp(timer.resumeTimeStamp());
    pomodoro->setNeedsReloading(false);
    return pomodoro;
}

std::shared_ptr<KTPomodoro>
KTPomodoro::pomodoroWithTimerConfigurator(const KTTimerConfigurationObject& configuration) {
    // Only the kind and the length come from the configuration; no start is set here.
    auto pomodoro = create<KTPomodoro>();
    pomodoro->setIsRest(configuration.isRest);
    pomodoro->setCommonTimeInterval(configuration.duration);
    pomodoro->setNeedsReloading(false);
    return pomodoro;
}

void KTPomodoro::showAlertWithError(std::int32_t code) {
    const char* text = nullptr;
    switch (code) {
    case CrossesOtherPomodoro:
        text = "The interval intersects one of the other intervals";
        break;
    case EndsAfterNow:
        text = "The interval must end before the current time";
        break;
    case ZeroDuration:
    case NegativeDuration:
        text = "The interval duration must be greater than zero";
        break;
    default:
        // Acceptable and unknown codes end here without an alert, so a result of
        // canSetStartTimeStamp can be passed on unchecked.
        return;
    }
    showAlert(Bundle::main().localizedString(text));
}

double KTPomodoro::endTimeStamp() const {
    // A start of 1000 with length 1500 ends at 2500, but if skipped at 1600 it ends at 1600.
    return completionState_ == ZKTimerState::Skipped ? skipTimeStamp_ : startTimeStamp_ + commonTimeInterval_;
}

bool KTPomodoro::hasPossibleTimes() const {
    // Each test is written so that NaN fails it.
    const double start = startTimeStamp_, end = endTimeStamp();
    // The end needs its own finiteness test: a skip time of minus infinity would pass the length
    // comparison below.
    return start >= kEarliestPossibleTime && start <= kLatestPossibleTime && commonTimeInterval_ >= 0 &&
           commonTimeInterval_ <= kLongestPossibleLength && std::isfinite(end) &&
           end - start <= kLongestPossibleLength;
}

double KTPomodoro::orderTimeStamp() const {
    // Records with impossible times sort before all others. Returning a NaN start instead would
    // break the strict ordering that sorting needs.
    return hasPossibleTimes() ? startTimeStamp_ : -std::numeric_limits<double>::infinity();
}

bool KTPomodoro::wasStartedInTimeInterval(const ZKTimeInterval& range) const {
    // The range is half open, so an interval starting exactly where one range ends and the next
    // begins belongs only to the second.
    return range.startTimeStamp() <= startTimeStamp_ && startTimeStamp_ < range.endTimeStamp();
}

bool KTPomodoro::isTimeStampInPomodoro(double timeStamp) const {
    // For a record from 1000 to 2500, 2499.9 is inside, but 1000 and 2500 themselves are not.
    return startTimeStamp_ <= timeStamp - kMargin && endTimeStamp() >= timeStamp + kMargin;
}

bool KTPomodoro::hasTheSameTimeStampWithPomodoro(const KTPomodoro& other) const {
    // Compares the set lengths, not the ends, so a skipped interval can match one that ran in
    // full.
    return std::fabs(startTimeStamp_ - other.startTimeStamp_) < kMargin &&
           std::fabs(commonTimeInterval_ - other.commonTimeInterval_) < kMargin;
}

bool KTPomodoro::hasCrossWithPomodoro(const KTPomodoro& other) const {
    if (!hasPossibleTimes() || !other.hasPossibleTimes()) return false;
    // Records from 1000 to 2500 and from 2500 to 2800 only touch and do not cross. Two that start
    // together need the separate start test, since neither start lies inside the other record.
    return isTimeStampInPomodoro(other.startTimeStamp_) || other.isTimeStampInPomodoro(startTimeStamp_) ||
           hasTheSameTimeStampWithPomodoro(other) ||
           std::fabs(startTimeStamp_ - other.startTimeStamp_) < kMargin;
}

double KTPomodoro::delayToStartPomodoro(const KTPomodoro& other) const {
    // Positive when the other starts before this one's planned end: 1000 + 1500 - 2400 gives 100.
    // A gap gives a negative value, and a skip is not considered.
    return startTimeStamp_ + commonTimeInterval_ - other.startTimeStamp_;
}

std::int32_t KTPomodoro::canSetStartTimeStamp(double startTimeStamp, double duration) const {
    // The cast also gives null without a parent or when the parent is no data source; any time is
    // then acceptable.
    auto* container = dynamic_cast<KTPomodoroDataSource*>(parent());
    return container ? container->doesPomodoroHaveCrosses(*this, startTimeStamp, duration) : Acceptable;
}

void KTPomodoro::setStartTimeStamp(double timeStamp) {
    // Goes through storeProperty, as the other setters do; assigning the member directly would
    // bypass the property store.
    storeProperty("startTimeStamp", startTimeStamp_, timeStamp);
}
void KTPomodoro::setCompletionState(std::int64_t state) {
    storeProperty("completionState", completionState_, state);
}
void KTPomodoro::setCommonTimeInterval(double seconds) {
    storeProperty("commonTimeInterval", commonTimeInterval_, seconds);
}
void KTPomodoro::setIsRest(bool isRest) {
    storeProperty("isRest", isRest_, isRest);
}
void KTPomodoro::setParentTaskID(std::optional<std::string> id) {
    storeProperty("parentTaskID", parentTaskID_, std::move(id));
}
void KTPomodoro::setRoundIndex(std::int64_t roundIndex) {
    storeProperty("roundIndex", roundIndex_, roundIndex);
}
void KTPomodoro::setParentPomodoroID(std::optional<std::string> id) {
    storeProperty("parentPomodoroID", parentPomodoroID_, std::move(id));
}
void KTPomodoro::setResumeTimeStamp(double timeStamp) {
    storeProperty("resumeTimeStamp", resumeTimeStamp_, timeStamp);
}
void KTPomodoro::setSkipTimeStamp(double timeStamp) {
    // The stored time affects endTimeStamp only while the completion state is Skipped.
    storeProperty("skipTimeStamp", skipTimeStamp_, timeStamp);
}
