/*
 * Gives the generic timer commands a persisted state and a link to the interval container. A
 * command reads the completion state to choose its path and leaves the transition itself to
 * ZKTimerProtocol, which declares the virtual accessors that are implemented here over the stored
 * fields. Each setter passes through storeProperty under the key name that the class description
 * registers, so the two names have to stay the same. Stored data enters by a separate state setter
 * that filters what it accepts, while a running timer uses the plain one.
 */
#include "timer/KTPomodoroTimer.h"

#include "model/ZKTreeItemConvertationToNSDictionaryOption.h"
#include "platform/foundation/ZKLog.h"
#include "timer/KTTimerDelegate.h"
#include "util/ZKDate.h"

namespace {
const char* const kFirstStorageVersion = "Pomodoro_StorageVersion-1.0";
} // namespace

const ZKTreeItemClass& KTPomodoroTimer::treeItemClass() {
    using T = KTPomodoroTimer;
    // The description is built once, on the first call. The completionState key is bound to
    // setStoredCompletionState, so states read from storage are filtered; binding the plain setter
    // would let a stored skipped state in.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("KTPomodoroTimer", ZKTreeItem::treeItemClass())
            .key("startTimeStamp", &T::startTimeStamp, &T::setStartTimeStamp)
            .key("parentPomodoroID", &T::parentPomodoroID, &T::setParentPomodoroID)
            .key("isRest", &T::isRest, &T::setIsRest)
            .key("pauseTimeStamp", &T::pauseTimeStamp, &T::setPauseTimeStamp)
            .key("duration", &T::duration, &T::setDuration)
            .key("roundIndex", &T::roundIndex, &T::setRoundIndex)
            .key("completionState", &T::completionState, &T::setStoredCompletionState)
            .key("skipTimeStamp", &T::skipTimeStamp, &T::setSkipTimeStamp)
            .key("resumeTimeStamp", &T::resumeTimeStamp, &T::setResumeTimeStamp)
            .defaultId("KTPomodoroTimer")
            .define();
    return c;
}

void KTPomodoroTimer::configureWithDictionary(const Value& dictionary,
                                              const ZKTreeItemConvertationToNSDictionaryOption& options) {
    ZKTreeItem::configureWithDictionary(dictionary, options);
    // The check keeps other layouts away from the old key names: there "commonTimeInterval" would
    // be absent, and the duration just loaded would be overwritten with 0.
    if (options.optionName() != kFirstStorageVersion) return;
    beginLoading();
    setStoredCompletionState(dictionary["completionState"].toInt64());
    setIsRest(dictionary["isRest"].toBool());
    setPauseTimeStamp(dictionary["pauseStartTimeInterval"].toDouble());
    setStartTimeStamp(dictionary["startTimeStamp"].toDouble());
    setDuration(dictionary["commonTimeInterval"].toDouble());
    endLoading();
}

void KTPomodoroTimer::start() {
    // A paused timer must not take the generic start. The resume() called here is this class's
    // own, so the request is stamped as well.
    if (canResume()) {
        resume();
        return;
    }
    ZKTimerProtocol::start();
}

void KTPomodoroTimer::resume() {
    setResumeTimeStamp(ZKDate::date());
    ZKTimerProtocol::resume();
}

void KTPomodoroTimer::configureWithTimerConfigurator(const ZKTimerConfigurationObject& configuration) {
    ZKTimerProtocol::configureWithTimerConfigurator(configuration);
    // A plain configuration fails the cast and leaves the round and the break flag as they were.
    if (const auto* round = dynamic_cast<const KTTimerConfigurationObject*>(&configuration)) {
        setRoundIndex(static_cast<std::int64_t>(round->roundIndex));
        setIsRest(round->isRest);
    }
}

void KTPomodoroTimer::startSkipRest(bool skipRest) {
    start();
    // With no delegate, or one that is not a KTTimerDelegate, the cast gives null and nobody is
    // told.
    if (auto* delegate = dynamic_cast<KTTimerDelegate*>(timerDelegate()))
        delegate->timerStartedSkipRest(*this, skipRest);
}

void KTPomodoroTimer::timerButtonSelector() {
    switch (completionState()) {
    case ZKTimerState::Running:
        if (isRest())
            skip();
        else
            pause();
        break;
    case ZKTimerState::Paused:
        resume();
        break;
    case ZKTimerState::Idle:
        start();
        break;
    default:
        break;
    }
}

double KTPomodoroTimer::fakeStartTimeStamp() const {
    return fakeStartTimeStampForDate(ZKDate::date());
}

double KTPomodoroTimer::fakeStartTimeStampForDate(double date) const {
    // Shifting the start by the length of the pause keeps the time already worked. Started at
    // 1000, paused at 1300 and asked for 1500, the answer is 1200: 300 s have passed, as at the
    // pause.
    if (completionState() == ZKTimerState::Paused) return startTimeStamp() + date - pauseTimeStamp();
    return startTimeStamp();
}

void KTPomodoroTimer::setStartTimeStamp(double timeStamp) {
    storeProperty("startTimeStamp", startTimeStamp_, timeStamp);
}
void KTPomodoroTimer::setParentPomodoroID(std::optional<std::string> id) {
    storeProperty("parentPomodoroID", parentPomodoroID_, std::move(id));
}
void KTPomodoroTimer::setIsRest(bool isRest) {
    storeProperty("isRest", isRest_, isRest);
}
void KTPomodoroTimer::setPauseTimeStamp(double timeStamp) {
    storeProperty("pauseTimeStamp", pauseTimeStamp_, timeStamp);
}
void KTPomodoroTimer::setDuration(double seconds) {
    storeProperty("duration", duration_, seconds);
}
void KTPomodoroTimer::setRoundIndex(std::int64_t roundIndex) {
    storeProperty("roundIndex", roundIndex_, roundIndex);
}
// Takes any state, including skipped, which a run passes through for a moment. Data from storage
// goes through setStoredCompletionState instead.
void KTPomodoroTimer::setCompletionState(std::int64_t state) {
    storeProperty("completionState", completionState_, state);
}
void KTPomodoroTimer::setStoredCompletionState(std::int64_t state) {
    const bool leftByARun = state == ZKTimerState::Idle || state == ZKTimerState::Running ||
                            state == ZKTimerState::Paused || state == ZKTimerState::Completed;
    if (!leftByARun) {
        ZKLog::log("WARNING::Stored timer state %lld read as idle", static_cast<long long>(state));
        // Replaced after the log line, so that the log shows the value found. The time stamps and
        // the duration are not touched.
        state = ZKTimerState::Idle;
    }
    setCompletionState(state);
}
void KTPomodoroTimer::setSkipTimeStamp(double timeStamp) {
    storeProperty("skipTimeStamp", skipTimeStamp_, timeStamp);
}
void KTPomodoroTimer::setResumeTimeStamp(double timeStamp) {
    storeProperty("resumeTimeStamp", resumeTimeStamp_, timeStamp);
}
