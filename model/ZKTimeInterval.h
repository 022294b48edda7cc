#pragma once

#include "model/ZKTreeItem.h"

#include <memory>
#include <vector>

class ZKTimeInterval;
using ZKTimeIntervalPtr = std::shared_ptr<ZKTimeInterval>;

// A period that statistics are asked about: a start and an end time stamp (seconds since 1970) in
// the user's calendar. A short-lived query value with no persisted keys of its own; nothing stores
// one. The setters keep the range from turning around by snapping the other end to the day (see
// setStartTimeStamp / setEndTimeStamp); every constructor sets the start first, then the end.
class ZKTimeInterval : public ZKTreeItem {
  public:
    explicit ZKTimeInterval(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // Presets of timeIntervalForType.
    enum Type { Today = 0, Yesterday, ThisWeek, PreviousWeek, ThisMonth, PreviousMonth, ThisYear };

    // The local day holding the time stamp: from its midnight to the next; none for a time stamp
    // that is not finite.
    static ZKTimeIntervalPtr dayForTimeStamp(double timeStamp);
    static ZKTimeIntervalPtr today();
    // From today's midnight to now: the seed of the union of ranges that statistics build.
    static ZKTimeIntervalPtr clearTimeInterval();
    // A preset period (Type); [0, 0] for any other number. A period ends where the next one begins
    // (a day at the next midnight, a week at the next week's first day, "this month" at the end of
    // today); "this year" ends now.
    static ZKTimeIntervalPtr timeIntervalForType(long type);
    // From the smaller start to the larger end.
    static ZKTimeIntervalPtr timeIntervalWithSummInterval1TimeInterval2(const ZKTimeInterval& a,
                                                                        const ZKTimeInterval& b);

    // One-day ranges from the start's midnight while before the end, the most recent day first.
    std::vector<ZKTimeIntervalPtr> daysArray() const;

    double startTimeStamp() const { return start_; }
    double endTimeStamp() const { return end_; }
    // A start after the end first moves the end to 23:59:58 of the start's day.
    void setStartTimeStamp(double start);
    // An end at or before the start first moves the start to the midnight of the end's day.
    void setEndTimeStamp(double end);

  private:
    double start_ = 0;
    double end_ = 0;
};
