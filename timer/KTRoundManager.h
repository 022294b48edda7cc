#pragma once

#include "model/ZKTreeItem.h"
#include "timer/KTLocalPushNotificationConfigurator.h"
#include "timer/TimerConfigurationObjects.h"

#include <cstdint>
#include <vector>

class KTAppSettings;
class KTRoundManagerDataSource;

// Decides what the timer runs next. Rounds number the intervals of a run: even rounds are work,
// odd rounds breaks, and the break after every N-th work interval is long (N: the settings'
// pomodorosInPeriodCountSelected). Lengths come from the settings (the selected work type's, else
// the global ones) on every question; the last record, the timer and today's count come from the
// data source, the interval container. Not stored: the container holds it outside its keys.
//
// Without settings from the data source every length and count reads as 0.
class KTRoundManager : public ZKTreeItem {
  public:
    // Seconds in one unit of the length settings (minutes).
    static constexpr double timeCoof = 60;
    // The round that reaches no daily goal: used when the settings set none.
    static constexpr std::int64_t noTargetRoundIndex = -1;

    explicit KTRoundManager(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    KTRoundManagerDataSource* dataSource() const { return dataSource_; }
    void setDataSource(KTRoundManagerDataSource* dataSource) { dataSource_ = dataSource; }
    KTAppSettings* settings() const;

    // The next round with the idle-wait rule.
    std::int64_t roundIndex() const { return roundIndexSkipRestIfWaitTooLong(true); }
    // The next round: 0 after six idle hours, after resetRoundIndex, and (with the wait rule and
    // the settings' reset rule) after an idle wait of at least the longest break following work;
    // else the round after the last record's (a skipped work interval counts one less, so it is
    // run again).
    std::int64_t roundIndexSkipRestIfWaitTooLong(bool skipRestIfWaitTooLong) const;
    KTTimerConfigurationObject configurationForRoundAtIndex(std::int64_t roundIndex) const;
    // The next round's configuration; a break is replaced by the following work round when
    // skipRest is set or its length is 0.
    KTTimerConfigurationObject configurationForCurrentRoundSkipRest(bool skipRest,
                                                                    bool skipRestIfWaitTooLong = true) const;
    KTTimerConfigurationObject
    configurationForCurrentRoundSkipRestIfWaitTooLong(bool skipRestIfWaitTooLong) const {
        return configurationForCurrentRoundSkipRest(false, skipRestIfWaitTooLong);
    }

    // The ends of the intervals still to come while the timer is active: the current one, and
    // with auto-repeat every one up to the interval that reaches the daily goal. Only future items.
    std::vector<KTLocalPushNotificationConfigurator> localPushNotificationsArray() const;
    std::int32_t localPushNotificationTypeForRoundAtIndex(std::int64_t roundIndex,
                                                          std::int64_t targetRoundIndex) const;

    bool needResetRoundIndex() const { return needResetRoundIndex_; }
    // The next round is 0 until a timer starts (endResetRoundIndex).
    void resetRoundIndex() { needResetRoundIndex_ = true; }
    void endResetRoundIndex() { needResetRoundIndex_ = false; }

  private:
    bool isLongBreakRound(std::int64_t roundIndex) const;
    double durationOfRound(std::int64_t roundIndex) const {
        return configurationForRoundAtIndex(roundIndex).duration;
    }

    bool needResetRoundIndex_ = false;
    KTRoundManagerDataSource* dataSource_ = nullptr;
};
