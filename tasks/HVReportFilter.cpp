/*
 * Registers the report filter's persisted keys and stores each value under its key through
 * storeProperty. The time span is kept as start, step count and step length, from which
 * endTimeStamp is computed. The five show flags share one array of key names, used both for
 * registration and by setFlag.
 */
#include "tasks/HVReportFilter.h"

const ZKTreeItemClass& HVReportFilter::treeItemClass() {
    using T = HVReportFilter;
    const auto& flags = needShowFlagsArray();
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("HVReportFilter", ZKTreeItem::treeItemClass())
            .key("startTimeStamp", &T::startTimeStamp, &T::setStartTimeStamp)
            .key("timeIntervalsCount", &T::timeIntervalsCount, &T::setTimeIntervalsCount)
            .key("timeIntervalDuration", &T::timeIntervalDuration, &T::setTimeIntervalDuration)
            .key("isSyncingWithPomodoro", &T::isSyncingWithPomodoro, &T::setIsSyncingWithPomodoro)
            .key(flags[0], &T::needShowInportantUrgent, &T::setNeedShowInportantUrgent)
            .key(flags[1], &T::needShowInportantNotUrgent, &T::setNeedShowInportantNotUrgent)
            .key(flags[2], &T::needShowNotInportantUrgent, &T::setNeedShowNotInportantUrgent)
            .key(flags[3], &T::needShowNotInportantNotUrgent, &T::setNeedShowNotInportantNotUrgent)
            .key(flags[4], &T::needShowInbox, &T::setNeedShowInbox)
            .alwaysGroup()
            .define();
    return c;
}

const std::vector<std::string>& HVReportFilter::needShowFlagsArray() {
    // The position of a name is the index into flags_ and the number each setter passes to
    // setFlag, so all three must change together.
    static const std::vector<std::string> keys = {"needShowInportantUrgent", "needShowInportantNotUrgent",
                                                  "needShowNotInportantUrgent",
                                                  "needShowNotInportantNotUrgent", "needShowInbox"};
    return keys;
}

void HVReportFilter::setStartTimeStamp(double timeStamp) {
    storeProperty("startTimeStamp", startTimeStamp_, timeStamp);
}
// With start 1000, count 7 and duration 86400, endTimeStamp gives 1000 + 604800 = 605800.
void HVReportFilter::setTimeIntervalsCount(double count) {
    storeProperty("timeIntervalsCount", timeIntervalsCount_, count);
}
void HVReportFilter::setTimeIntervalDuration(double seconds) {
    storeProperty("timeIntervalDuration", timeIntervalDuration_, seconds);
}
void HVReportFilter::setIsSyncingWithPomodoro(bool value) {
    storeProperty("isSyncingWithPomodoro", isSyncingWithPomodoro_, value);
}
// The index must be 0 to 4, as nothing checks it. For example, setNeedShowInbox passes 4, which
// selects the key "needShowInbox" and flags_[4].
void HVReportFilter::setFlag(std::size_t index, bool value) {
    storeProperty(needShowFlagsArray()[index], flags_[index], value);
}
