#pragma once

#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemConvertationToNSDictionaryOption.h"
#include "platform/foundation/Scheduler.h"
#include "timer/KTLocalPushNotificationConfigurator.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodoroDataSource.h"
#include "timer/KTPomodoroTimer.h"
#include "timer/KTPomodorosTaskIndex.h"
#include "timer/KTRoundManager.h"
#include "timer/KTRoundManagerDataSource.h"
#include "timer/KTTimerDelegate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class KTAppSettings;
class KTPomodorosContainerDataSource;
class ZKTimeInterval;

// The recorded intervals and the one timer, and where the timer's life is decided. Each tick lets
// the timer check its end and keeps an idle timer configured for the next round. As the timer's
// delegate it records every completed or skipped interval as a child, with the selected task's id
// and a chain id, then leaves the timer idle for the next round or, with auto-repeat, starts the
// next interval at the exact end of the one that finished, until the daily goal is reached.
//
// The records stay sorted by start outside loading brackets (a bracket that broke the order
// restores it when it ends), so range questions use binary search and the tick reads only one
// record: no per-tick work grows with the number of records. Records without possible times (not
// finite, or before 2001: damaged data) are kept but sort first and count in no statistic.
//
// The next round follows the last record, which is the record the timer made last (stored, so a
// restart and a merge keep it): after the clock was set back that is not the one that starts
// last. A record placed or moved by hand that starts after it becomes the last record; files
// without the key, and a key naming no counted record, fall back to the record that starts last.
// When a local deletion removes the last record, the record before it in start order takes its
// place (the one made before it is not kept); a merge's removals leave the key to the merge.
//
// Stored values no run can have made are read safely: a running, paused or completed timer with
// times before 2001 or not finite is read as idle, rounds outside [0, 2^31 - 1] read as 0.
//
// Its data source is always its parent (the task list); without one it has no settings, leaves
// the timer as it is configured and records without a task id.
class KTPomodorosContainer : public ZKTreeItem,
                             public KTTimerDelegate,
                             public KTRoundManagerDataSource,
                             public KTPomodoroDataSource {
  public:
    using PomodorosArray = KTPomodorosTaskIndex::PomodorosArray;
    using PomodorosByTaskId = KTPomodorosTaskIndex::PomodorosByTaskId;

    // With a timer of 1500 s and a round manager.
    explicit KTPomodorosContainer(Creation c);
    ~KTPomodorosContainer() override;
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    KTPomodorosContainerDataSource* dataSource() const;
    KTAppSettings* settings() const;
    const std::shared_ptr<KTPomodoroTimer>& timer() const { return timerObject_; }
    const std::shared_ptr<KTRoundManager>& roundManager() const { return roundManager_; }
    // The record with the latest start; null without records.
    std::shared_ptr<KTPomodoro> lastPomodoro() const;

    // ---- Timer ----------------------------------------------------------------------------------
    // Catches up a timer left completed, ticks the timer, then configures it when idle.
    void tick();
    // An idle (or ended) timer takes the round manager's next configuration; an active one is left.
    void updateTimerSkipRestIfWaitTooLong(bool skipRestIfWaitTooLong);
    // Records the timer's interval (task id, chain id), resets the timer and configures it for the
    // next round.
    std::shared_ptr<KTPomodoro> addPomodoroAfterTimerCompletion(KTPomodoroTimer& timer);
    std::vector<KTLocalPushNotificationConfigurator> localPushNotificationsArray() const {
        return roundManager_->localPushNotificationsArray();
    }
    void resetRoundIndex() { roundManager_->resetRoundIndex(); }

    void timerStarted(ZKTimerProtocol& timer) override;
    // A start with skipRest on a break turns it into the next work interval, started now.
    void timerStartedSkipRest(KTPomodoroTimer& timer, bool skipRest) override;
    // Records the skipped interval; with auto-repeat a skipped break starts the next work interval now.
    void timerSkiped(ZKTimerProtocol& timer) override;
    // Records the interval. With auto-repeat the next one starts at `end`; every interval that has
    // ended meanwhile (after sleep, or in stored data) is recorded in turn, in a loop, until one
    // reaches the present or the daily goal is reached. Auto-repeat stops when every interval
    // length is 0 minutes, and after a day of one-minute intervals (1440) caught up at once. A
    // completion handled at least one longest interval late is caught up silently (inside a
    // loading bracket).
    void timerCompletedAtTime(ZKTimerProtocol& timer, double end) override;

    // Sets the timer from a running or paused interval stored in the first storage version.
    void configureTimerWithActivePomodoro_Version1Dictionary(
        const Value& dictionary, const ZKTreeItemConvertationToNSDictionaryOption& options) {
        timerObject_->configureWithDictionary(dictionary, options);
    }

    // ---- Order ----------------------------------------------------------------------------------
    void update() { resetPomodorosArrayByTaskIdDictionary(); }
    // By ascending start (stable).
    void sortPomodoros();
    // Sorts, then drops each record that overlaps the record kept before it.
    void sortPomodorosAndCutCrosses();
    // Nothing calls these three in the application; they are part of the container's interface.
    // The same order as sortPomodoros: earliest start first.
    void sortPomodorosByTimeAppearing() { sortPomodoros(); }
    // Whether some record overlaps the child that follows it, in child order.
    bool hasCrosses() const;
    // Does nothing: overlaps are cut by sortPomodorosAndCutCrosses.
    void checkCrossedItems() {}
    // A repeating update the container could own; nothing sets it. Cancelled with the container.
    const std::optional<CancelHandle>& updateTimer() const { return updateTimer_; }
    void setUpdateTimer(std::optional<CancelHandle> timer) { updateTimer_ = std::move(timer); }

    // ---- Statistics (counts of records started in the range, work intervals only) ---------------
    std::uint64_t completedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const;
    // The same for the day of the clock's present; counted again only once the records changed or
    // the present left the counted day (midnight, or the clock set), so the tick may ask freely.
    // 0 when the clock reads no possible time.
    std::uint64_t completedPomodorosCountToday() const;
    std::int64_t skipedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const;
    // Planned lengths summed in whole seconds, truncated after each record.
    std::int64_t completedPomodorosDurationInTimeInterval(const ZKTimeInterval& range) const;
    // From 1 s before the earliest start (or today's midnight) to the later of now and 1 s after
    // the latest start; records without possible times are left out.
    std::shared_ptr<ZKTimeInterval> totalTimeInterval() const;
    // Completed work records by task id, in start order; records without a task id, or of a task
    // that does not count in the timer's list (or no longer exists), under the default task's id.
    // Built on first use; kept up to date through the container's own adds, changes of a record's
    // values and splices that name every record they changed; dropped by any other change of the
    // records, and when the data source answers otherwise for a task id of a record. Keep no
    // reference past one change.
    const PomodorosByTaskId& pomodorosArrayByTaskIdDictionary() const;
    void resetPomodorosArrayByTaskIdDictionary() {
        taskIndex_.reset();
        ++changeCount_;
    }
    // The data source may now answer otherwise for some task (tasks added or removed, or a task's
    // place in the timer's list changed): the next read of the index asks again for each task id
    // it holds, and is built anew only when an answer changed.
    void tasksMayHaveChanged() { answersMayHaveChanged_ = true; }
    // Bumped each time the records' derived lists are dropped, which every change of a record or of
    // the set of records does: equal counts mean equal records, so a reader may keep what it built
    // from them (a timer tick leaves it alone).
    std::uint64_t changeCount() const { return changeCount_; }
    // The record at a position among all children when it has possible times; else null.
    KTPomodoro* countedPomodoroAt(std::size_t index) const;
    // The position of the first child that starts at or after the time stamp (binary search).
    std::size_t indexOfFirstPomodoroStartingAt(double timeStamp) const;
    // The position after the last child that starts at or before the time stamp (binary search).
    std::size_t indexAfterPomodorosStartingBy(double timeStamp) const;

    // ---- Manual entry ---------------------------------------------------------------------------
    // Moves the record earlier until it overlaps no record (ending 0.1 s before the one it met),
    // then inserts it.
    void addPomodoro(const std::shared_ptr<KTPomodoro>& pomodoro);
    // `count` completed work records of `duration` for the task, laid end to end backwards from
    // now, 0.1 s apart, each moved earlier past any record it would overlap. Only the last
    // insertion raises change events.
    void addPomodorosCount(std::int64_t count, double duration, const std::optional<std::string>& taskID);
    // A completed work record, marked loaded, without a chain id.
    static std::shared_ptr<KTPomodoro>
    pomodoroWith(double duration, const std::optional<std::string>& parentTaskID, double startTimeStamp);
    // Scanning backwards from *lastCrossingIndex (or the last child), the first other record that
    // overlaps the pomodoro; its position is written back. Null when none does.
    std::shared_ptr<KTPomodoro> crossedPomodoroForPomodoro(const KTPomodoro& pomodoro,
                                                           std::size_t* lastCrossingIndex = nullptr) const;
    // Validation of a new start and length for a record (KTPomodoro::ValidationCode): refused when
    // the new range shares any stretch with another record (lying inside it or equal to it included).
    std::int32_t doesPomodoroHaveCrosses(const KTPomodoro& pomodoro, double startTimeStamp,
                                         double duration) override;

    // ---- Round-manager data source --------------------------------------------------------------
    KTAppSettings* roundManager_appSettings(const KTRoundManager&) override { return settings(); }
    double roundManager_timeIntervalFromLastPomodoro(const KTRoundManager&) override;
    std::int64_t roundManager_lastPomodoroRoundIndex(const KTRoundManager&) override;
    double roundManager_timeIntervalToEndCurrentPomodoro(const KTRoundManager&) override;
    std::int64_t roundManager_currentPomodoroRoundIndex(const KTRoundManager&) override;
    bool roundManager_isThereSomeActivePomodoro(const KTRoundManager&) override;
    std::int64_t roundManager_numberOfPomodorosCompletedInThisDay(const KTRoundManager&) override;

    // ---- Persisted keys -------------------------------------------------------------------------
    const std::shared_ptr<KTPomodoroTimer>& timerObject() const { return timerObject_; }
    void setTimerObject(std::shared_ptr<KTPomodoroTimer> timer);
    // The id of the last record (see above); absent in older files.
    const std::optional<std::string>& lastRecordedPomodoroID() const { return lastRecordedPomodoroID_; }
    void setLastRecordedPomodoroID(std::optional<std::string> id);

    // ---- Merge (defined in KTPomodorosContainerMerge.cpp) -------------------------------------
    // Sent to the base container: merges the records chain by chain and makes the two timers
    // agree before the tree item's own merge.
    bool mergeWithTo(ZKTreeItem* version, ZKTreeItem* local, ZKTreeItemMergeOption option) override;
    // Whether this container changed since the base by more than the timer's automatic progress.
    bool hasUserActionAfterBaseVersion(const ZKTreeItem* base) const override;

    // ---- Tree-item hooks ------------------------------------------------------------------------
    void endLoading() override;
    void treeItemDidConfigure() override;
    void configureWithItemsCollection(const ZKObjectWithIDsCollection& allItems) override;
    // A record's new start re-sorts the records (outside loading) before the change goes on.
    void treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item, const std::string& key,
                                                              const Value& oldValue,
                                                              const Value& newValue) override;

  protected:
    void itemChildsArrayWillBeModificatedWithType(ZKObjectWithIDsCollectionModificationType type) override;
    void itemChildsArrayWasModificatedWithType(ZKObjectWithIDsCollectionModificationType type) override;
    void childItemsWereSpliced(const std::vector<std::size_t>& touched, const ZKTreeItemArray& gone) override;
    void childItemsWereTakenFrom(const ZKTreeItem& from) override;

  private:
    // The record the stored id names while it is a counted child, else the last counted child.
    // Null without one.
    std::shared_ptr<KTPomodoro> lastRecordedPomodoro() const;
    // A record placed or moved by hand becomes the last record when it starts after it.
    void followRecordIfLater(const KTPomodoro& pomodoro);
    // The record at a position among all children; null for a child of another class.
    KTPomodoro* pomodoroAt(std::size_t index) const;
    // Inserts the record among the children at the position its start gives.
    void insertPomodoroInOrder(const std::shared_ptr<KTPomodoro>& pomodoro);
    // The same for records in ascending start order, put in place together in one splice.
    void insertPomodorosInOrder(const PomodorosArray& ascending);
    std::uint64_t countWorkPomodorosInTimeInterval(const ZKTimeInterval& range, std::int64_t state) const;
    // Records the completed timer and starts the next interval when auto-repeat goes on; answers
    // whether it started one.
    bool recordCompletionAndStartNext(KTPomodoroTimer& timer);
    // Leaves the timer idle with a fresh chain id: the run has ended.
    void stopRun(KTPomodoroTimer& timer);
    bool isDailyGoalReachedBy(const KTPomodoro& pomodoro) const;
    void restoreOrderAfterLoading();
    // At the end of loading: brings the index set aside up to date with the splice, when that was
    // the only change of the list; answers whether it did.
    bool keepTaskIndexThroughSplice();
    // Sorts unless each record at these positions is in order with its neighbours.
    void restoreOrderAt(const std::vector<std::size_t>& positions);
    // A running timer whose start lies ahead of the clock (set back) starts again now.
    void restartTimerAheadOfClock();

    std::shared_ptr<KTPomodoroTimer> timerObject_;
    std::shared_ptr<KTRoundManager> roundManager_;
    std::optional<CancelHandle> updateTimer_;
    mutable std::optional<KTPomodorosTaskIndex> taskIndex_;
    mutable bool answersMayHaveChanged_ = false;
    // Set aside by the first change of the list while loading, with the records a splice took out
    // and those it put in or changed, when that splice was the bracket's only change of the list:
    // the end of loading brings the index up to date with them, else drops it.
    std::optional<KTPomodorosTaskIndex> indexWhileLoading_;
    std::optional<std::pair<ZKTreeItemArray, ZKTreeItemArray>> splicedWhileLoading_;
    // Whether the last end of loading kept the index through a splice: the configuration that
    // follows it (an applied change) need not drop it.
    bool indexKeptByLastLoading_ = false;
    // The record the container's own insertion is adding.
    std::shared_ptr<KTPomodoro> insertedRecord_;
    struct DayCount {
        std::uint64_t changeCount;
        double dayStart, dayEnd;
        std::uint64_t count;
    };
    mutable std::optional<DayCount> todayCount_;
    std::uint64_t changeCount_ = 0;
    std::optional<std::string> lastRecordedPomodoroID_;
    bool isCatchingUp_ = false;
    // Set while a merge removes and re-adds records: it decides the last record itself.
    bool isMerging_ = false;
    // The start of the last record while a removal that may take it out is under way.
    std::optional<double> lastRecordedStartBeforeRemoval_;
    // Set while loading when the records are known to be in order but at these positions (a splice
    // or a list taken whole): the end of loading checks them alone, not every record.
    std::optional<std::vector<std::size_t>> unorderedOnlyAt_;
    // Whether the list changed since loading began, and whether it had before the change under way.
    bool listChangedWhileLoading_ = false;
    bool listChangedBeforeThisChange_ = false;
};
