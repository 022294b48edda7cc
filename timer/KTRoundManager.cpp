#include "timer/KTRoundManager.h"

#include "platform/foundation/ZKLog.h"
#include "settings/KTAppSettings.h"
#include "timer/KTRoundManagerDataSource.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Beyond this idle wait a run always starts again with work.
constexpr double kLongestIdleWait = 21600;

bool isBreakRound(std::int64_t roundIndex) {
    return (roundIndex & 1) != 0;
}

// The plan ends a day ahead: it is made afresh on every request.
constexpr double kPlanHorizon = 24 * 3600;
// Nor does it plan more rounds than a day of one-minute work intervals and breaks, so intervals
// of 0 minutes, which never move the end on, cannot make it grow.
constexpr std::int64_t kMostPlannedRounds = 2 * 24 * 60;

// The round of the work interval that reaches the next multiple of the goal (goal > 0), counted
// on from the current round; saturated at the largest round for any goal.
std::int64_t roundReachingGoal(std::int64_t current, std::uint64_t done, std::uint64_t goal) {
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t remaining = goal - done % goal; // work intervals, the current one included
    const std::uint64_t ahead =
        remaining > kLargest / 2 ? kLargest : 2 * remaining - 2 + (isBreakRound(current) ? 1 : 0);
    const auto from = static_cast<std::uint64_t>(current);
    return ahead > kLargest - from ? std::numeric_limits<std::int64_t>::max()
                                   : static_cast<std::int64_t>(from + ahead);
}

} // namespace

const ZKTreeItemClass& KTRoundManager::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTRoundManager>("KTRoundManager", ZKTreeItem::treeItemClass())
            .defaultId("roundManager")
            .define();
    return c;
}

KTAppSettings* KTRoundManager::settings() const {
    return dataSource_ ? dataSource_->roundManager_appSettings(*this) : nullptr;
}

std::int64_t KTRoundManager::roundIndexSkipRestIfWaitTooLong(bool skipRestIfWaitTooLong) const {
    if (!dataSource_) return 0;
    const KTAppSettings* s = settings();
    const std::uint64_t longestBreak = s ? std::max(s->bigRestTimeSelected(), s->restTimeSelected()) : 0;
    const double wait = dataSource_->roundManager_timeIntervalFromLastPomodoro(*this);
    if (wait > kLongestIdleWait) return 0;
    const std::int64_t last = dataSource_->roundManager_lastPomodoroRoundIndex(*this);
    if (needResetRoundIndex_) return 0;
    const double longestBreakSeconds = std::trunc(timeCoof * static_cast<double>(longestBreak));
    if (!isBreakRound(last) && skipRestIfWaitTooLong && wait >= longestBreakSeconds && s &&
        s->resetRoundIfRestIsMoreThatBigRest())
        return 0;
    return last + 1;
}

bool KTRoundManager::isLongBreakRound(std::int64_t roundIndex) const {
    const KTAppSettings* s = settings();
    // The settings never give 0 (a work type's 0 reads as the global period); without settings
    // there are no long breaks.
    const std::uint64_t period = s ? s->pomodorosInPeriodCountSelected() : 0;
    if (period == 0) return false;
    const auto workIntervalsDone = static_cast<std::uint64_t>(roundIndex / 2);
    return (workIntervalsDone + period + 1) % period == 0;
}

KTTimerConfigurationObject KTRoundManager::configurationForRoundAtIndex(std::int64_t roundIndex) const {
    KTTimerConfigurationObject configuration;
    configuration.isRest = isBreakRound(roundIndex);
    configuration.roundIndex = static_cast<std::uint64_t>(roundIndex);
    const KTAppSettings* s = settings();
    std::uint64_t minutes = 0;
    if (!configuration.isRest) {
        minutes = s ? s->pomodoroLenghtSelected() : 0;
    } else if (isLongBreakRound(roundIndex)) {
        configuration.isBigRest = true;
        minutes = s ? s->bigRestTimeSelected() : 0;
    } else {
        minutes = s ? s->restTimeSelected() : 0;
    }
    configuration.duration = static_cast<double>(minutes) * timeCoof;
    return configuration;
}

KTTimerConfigurationObject
KTRoundManager::configurationForCurrentRoundSkipRest(bool skipRest, bool skipRestIfWaitTooLong) const {
    const std::int64_t roundIndex = roundIndexSkipRestIfWaitTooLong(skipRestIfWaitTooLong);
    KTTimerConfigurationObject configuration = configurationForRoundAtIndex(roundIndex);
    if (configuration.isRest && (skipRest || configuration.duration == 0))
        return configurationForRoundAtIndex(roundIndex + 1);
    return configuration;
}

std::int32_t KTRoundManager::localPushNotificationTypeForRoundAtIndex(std::int64_t roundIndex,
                                                                      std::int64_t targetRoundIndex) const {
    using Type = KTLocalPushNotificationConfigurator;
    if (roundIndex == targetRoundIndex) return Type::DailyGoalReached;
    if (isBreakRound(roundIndex)) return Type::WorkFollows;
    if (isLongBreakRound(roundIndex + 1)) return Type::LongBreakFollows;
    return Type::ShortBreakFollows;
}

std::vector<KTLocalPushNotificationConfigurator> KTRoundManager::localPushNotificationsArray() const {
    std::vector<KTLocalPushNotificationConfigurator> plan;
    if (!dataSource_) return plan;
    if (!dataSource_->roundManager_isThereSomeActivePomodoro(*this)) return plan;
    const KTAppSettings* s = settings();
    // The data source keeps rounds in [0, 2^31 - 1] and counts at 0 or more.
    const std::int64_t current = dataSource_->roundManager_currentPomodoroRoundIndex(*this);
    const std::int64_t done = dataSource_->roundManager_numberOfPomodorosCompletedInThisDay(*this);
    const std::uint64_t goal = s ? s->pomodorosPerDay() : 0;

    // A goal of 0 means no goal: no round reaches it.
    const std::int64_t target =
        goal == 0 ? noTargetRoundIndex : roundReachingGoal(current, static_cast<std::uint64_t>(done), goal);

    const double now = ZKDate::date();
    double end = now + dataSource_->roundManager_timeIntervalToEndCurrentPomodoro(*this);
    if (end > now) {
        auto item = KTLocalPushNotificationConfigurator::localPushNotificationConfiguratorWithType(
            localPushNotificationTypeForRoundAtIndex(current, target), end);
        item.nextIntervalDuration = durationOfRound(current + 1);
        plan.push_back(item);
    } else {
        ZKLog::log("WARNONG::TODO. Find better solution of current problem");
    }

    if (s && s->isAutorepeatEnabled() && goal != 0 && current < target) {
        const std::int64_t last = std::min(target, current + kMostPlannedRounds);
        std::int64_t round = current + 1;
        for (; round <= last; ++round) {
            const double duration = durationOfRound(round);
            if (end + duration > now + kPlanHorizon) break;
            if (!plan.empty()) plan.back().nextIntervalDuration = duration;
            end += duration;
            plan.push_back(KTLocalPushNotificationConfigurator::localPushNotificationConfiguratorWithType(
                localPushNotificationTypeForRoundAtIndex(round, target), end));
        }
        // `round` is the one after the last planned.
        if (!plan.empty()) plan.back().nextIntervalDuration = durationOfRound(round);
    }

    std::erase_if(plan, [now](const auto& item) { return item.timeStamp < now; });
    return plan;
}
