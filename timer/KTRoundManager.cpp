#include "KTRoundManager.h"

#include "KTAppSettings.h"
#include "KTRoundManagerDataSource.h"
#include "ZKDate.h"
#include "ZKLog.h"

#include <algorithm>
#include <cmath>

namespace {

[[maybe_unused]] const ZKTreeItemClass& registered = KTRoundManager::treeItemClass();

// Beyond this idle wait a run always starts again with work.
constexpr double kLongestIdleWait = 21600;

bool isBreakRound(std::int64_t roundIndex) {
    return (roundIndex & 1) != 0;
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
    const std::int64_t current = dataSource_->roundManager_currentPomodoroRoundIndex(*this);
    const std::int64_t done = dataSource_->roundManager_numberOfPomodorosCompletedInThisDay(*this);
    const std::uint64_t goal = s ? s->pomodorosPerDay() : 0;

    // A goal of 0 means no goal: no round reaches it.
    std::int64_t target = noTargetRoundIndex;
    if (goal != 0) {
        const auto remaining = static_cast<std::int64_t>(goal - static_cast<std::uint64_t>(done) % goal);
        target = 2 * remaining + current - 2 + (isBreakRound(current) ? 1 : 0);
    }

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
        for (std::int64_t round = current + 1; round <= target; ++round) {
            const double duration = durationOfRound(round);
            if (!plan.empty()) plan.back().nextIntervalDuration = duration;
            end += duration;
            plan.push_back(KTLocalPushNotificationConfigurator::localPushNotificationConfiguratorWithType(
                localPushNotificationTypeForRoundAtIndex(round, target), end));
        }
        plan.back().nextIntervalDuration = durationOfRound(target + 1);
    }

    std::erase_if(plan, [now](const auto& item) { return item.timeStamp < now; });
    return plan;
}
