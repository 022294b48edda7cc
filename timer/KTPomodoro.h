#pragma once

#include "model/ZKTreeItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class KTPomodoroTimer;
struct KTTimerConfigurationObject;
class ZKTimeInterval;

// A recorded interval: one work interval or break that completed or was skipped, with the task it
// was worked on and its chain id. A child of the interval container, which keeps the records
// sorted by start. Every statistic of the system is computed from records.
class KTPomodoro : public ZKTreeItem {
  public:
    // Answers of canSetStartTimeStamp.
    enum ValidationCode : std::int32_t {
        Acceptable = 0,
        CrossesOtherPomodoro = 1,
        EndsAfterNow = 2,
        ZeroDuration = 3,
        NegativeDuration = 4,
    };

    explicit KTPomodoro(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    // Not started, 1500 s long, state 0, work.
    void setDefaultValues() override;

    // A record of the timer's interval, marked loaded; task and chain ids are the caller's.
    static std::shared_ptr<KTPomodoro> pomodoroWithTimer(const KTPomodoroTimer& timer);
    // A record of a planned interval (its kind and length), marked loaded; nothing else is set.
    static std::shared_ptr<KTPomodoro>
    pomodoroWithTimerConfigurator(const KTTimerConfigurationObject& configuration);
    // The alert of a non-zero validation code, in the user's language; nothing for 0 or unknown codes.
    static void showAlertWithError(std::int32_t code);

    // The skip time for a skipped record, else start + planned length.
    double endTimeStamp() const;
    // No interval can have been recorded before 2001 (reference date 0): an earlier stored time is
    // damage, not history.
    static constexpr double kEarliestPossibleTime = 978307200;
    // Nor after 2100 (a fixed bound, so that a record's place in the order never changes as the
    // clock moves on).
    static constexpr double kLatestPossibleTime = 4102444800;
    // No interval is planned, or skipped, longer than a day after its start.
    static constexpr double kLongestPossibleLength = 86400;

    // Whether the start lies in [2001, 2100], the planned length in [0, a day], and the end (the
    // skip time of a skipped record) is finite and at most a day after the start. Only damaged
    // stored or synced data holds a record without: it stays in the file but takes no place in the
    // order, overlaps nothing and counts in no statistic.
    bool hasPossibleTimes() const;
    // The start by which records are ordered: records without possible times come first.
    double orderTimeStamp() const;
    // range start <= start < range end.
    bool wasStartedInTimeInterval(const ZKTimeInterval& range) const;
    // Whether t lies inside the record with 0.001 s to spare at both ends.
    bool isTimeStampInPomodoro(double timeStamp) const;
    // Starts and lengths each less than 0.001 s apart.
    bool hasTheSameTimeStampWithPomodoro(const KTPomodoro& other) const;
    // Either contains the other's start, or both start at the same moment; records that only
    // touch do not overlap, nor does a record without possible times.
    bool hasCrossWithPomodoro(const KTPomodoro& other) const;
    // How far the other began before this one's planned end (negative: after it).
    double delayToStartPomodoro(const KTPomodoro& other) const;
    // The parent container's verdict on a new start and length; Acceptable without a container.
    std::int32_t canSetStartTimeStamp(double startTimeStamp, double duration) const;

    // ---- Persisted keys -------------------------------------------------------------------------
    double startTimeStamp() const { return startTimeStamp_; }
    void setStartTimeStamp(double timeStamp);
    // ZKTimerState::Completed or ZKTimerState::Skipped.
    std::int64_t completionState() const { return completionState_; }
    void setCompletionState(std::int64_t state);
    // The planned length (the timer's duration), not the time actually worked.
    double commonTimeInterval() const { return commonTimeInterval_; }
    void setCommonTimeInterval(double seconds);
    bool isRest() const { return isRest_; }
    void setIsRest(bool isRest);
    const std::optional<std::string>& parentTaskID() const { return parentTaskID_; }
    void setParentTaskID(std::optional<std::string> id);
    std::int64_t roundIndex() const { return roundIndex_; }
    void setRoundIndex(std::int64_t roundIndex);
    const std::optional<std::string>& parentPomodoroID() const { return parentPomodoroID_; }
    void setParentPomodoroID(std::optional<std::string> id);
    double resumeTimeStamp() const { return resumeTimeStamp_; }
    void setResumeTimeStamp(double timeStamp);
    // When a skipped interval was skipped. Stored under "skipTimeStamp" after the other keys;
    // older files lack it and read 0.
    double skipTimeStamp() const { return skipTimeStamp_; }
    void setSkipTimeStamp(double timeStamp);

  private:
    bool isRest_ = false;
    std::int64_t completionState_ = 0;
    double commonTimeInterval_ = 0;
    double skipTimeStamp_ = 0;
    double startTimeStamp_ = 0;
    double resumeTimeStamp_ = 0;
    std::optional<std::string> parentTaskID_;
    std::optional<std::string> parentPomodoroID_;
    std::int64_t roundIndex_ = 0;
};
