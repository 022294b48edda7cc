#pragma once

#include "model/ZKTreeItem.h"
#include "tasks/HVFilterObjectProtocol.h"
#include "tasks/ZKTreeItemTagList.h"

// A span of completion times with excluded tags (its HVTag children) and the timer's-own-tasks
// flag. The application never makes one; it is read from stored data that names it, and the task
// test understands it. The five show flags are stored only.
class HVReportFilter : public ZKTreeItem, public HVFilterObjectProtocol, public ZKTreeItemTagList {
  public:
    explicit HVReportFilter(Creation c) : ZKTreeItem(c), ZKTreeItemTagList(static_cast<ZKTreeItem&>(*this)) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // The five show-flag keys, in stored order.
    static const std::vector<std::string>& needShowFlagsArray();
    // start + step length x step count.
    double endTimeStamp() const { return startTimeStamp_ + timeIntervalDuration_ * timeIntervalsCount_; }

    // ---- Persisted keys, in stored order --------------------------------------------------------
    double startTimeStamp() const { return startTimeStamp_; }
    void setStartTimeStamp(double timeStamp);
    double timeIntervalsCount() const { return timeIntervalsCount_; }
    void setTimeIntervalsCount(double count);
    double timeIntervalDuration() const { return timeIntervalDuration_; }
    void setTimeIntervalDuration(double seconds);
    bool isSyncingWithPomodoro() const override { return isSyncingWithPomodoro_; }
    void setIsSyncingWithPomodoro(bool value) override;
    bool needShowInportantUrgent() const { return flags_[0]; }
    void setNeedShowInportantUrgent(bool value) { setFlag(0, value); }
    bool needShowInportantNotUrgent() const { return flags_[1]; }
    void setNeedShowInportantNotUrgent(bool value) { setFlag(1, value); }
    bool needShowNotInportantUrgent() const { return flags_[2]; }
    void setNeedShowNotInportantUrgent(bool value) { setFlag(2, value); }
    bool needShowNotInportantNotUrgent() const { return flags_[3]; }
    void setNeedShowNotInportantNotUrgent(bool value) { setFlag(3, value); }
    bool needShowInbox() const { return flags_[4]; }
    void setNeedShowInbox(bool value) { setFlag(4, value); }

  private:
    void setFlag(std::size_t index, bool value);

    double startTimeStamp_ = 0;
    double timeIntervalsCount_ = 0;
    double timeIntervalDuration_ = 0;
    bool isSyncingWithPomodoro_ = false;
    bool flags_[5] = {};
};
