/*
 * Decides whether a task passes a filter, and hides or shows it accordingly.
 * updateWithFilterObject is the entry from the tree: it hands the filter to isMatchingFilter,
 * which finds out its kind and applies the conditions that kind carries. The conditions are joined
 * by "and", and one that is not set, such as an empty text, lets the task through. A filter of
 * unknown kind is logged and matches nothing, so the task is hidden.
 */
#include "platform/foundation/Calendar.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKLog.h"
#include "tasks/HVFilterObject.h"
#include "tasks/HVNoTagsTag.h"
#include "tasks/HVReportFilter.h"
#include "tasks/HVTasksFilter.h"
#include "tasks/KTTask.h"

#include <cmath>
#include <typeinfo>

namespace {

bool unsupportedFilter() {
    ZKLog::log("WARINNG::Unsupported filter.");
    return false;
}

// The text in the title (an untitled task reads its default title) or else in a note.
bool titleOrNoteContains(const KTTask& task, const std::string& text) {
    if (stringContainsIgnoringCase(task.title(), text)) return true;
    return task.note() && !task.note()->empty() && stringContainsIgnoringCase(*task.note(), text);
}

// a > b, or a within 0.1 s of b.
bool afterOrAbout(double a, double b) {
    // Makes both ends of a report's range inclusive despite rounding: a completion at 1000.05
    // still fits a range that ends at 1000.
    return a > b || std::fabs(a - b) < 0.1;
}

// The filter as a `Target`, or null. The filter pass asks this of every task, and a cast through the
// filter's several bases costs far more than a look at its exact type: an `Exact` (the task list's
// filter object) is checked first.
template <class Target, class Exact = Target, class Base> const Target* filterAs(const Base* filter) {
    // The null test must come first, as typeid throws on a dereferenced null pointer. The static
    // cast is valid because the exact type was just compared; derived types take the dynamic cast
    // below.
    if (filter && typeid(*filter) == typeid(Exact)) return static_cast<const Exact*>(filter);
    return dynamic_cast<const Target*>(filter);
}

// Compares local days, not moments: 23:59 and 00:01 two minutes later are different days.
int dayOrder(double a, double b) {
    const double dayA = KTTask::dateWithoutTimeComponentsFromInterval(a);
    const double dayB = KTTask::dateWithoutTimeComponentsFromInterval(b);
    return dayA < dayB ? -1 : dayA > dayB ? 1 : 0;
}

} // namespace

bool KTTask::isMatchingFilter(const ZKFilterProtocol& filter) const {
    // Comes before the filter's kind is looked at, so a task held back this way fails even
    // ZKEmptyFilter.
    if (stillHiddenBeforeDueDate()) return false;
    // The task list's filter object first: the kinds below are unrelated, so the order is no matter.
    if (const auto* object = filterAs<HVFilterObject>(&filter)) {
        if (object->string() && !object->string()->empty() && !titleOrNoteContains(*this, *object->string()))
            return false;
        return isMatchingFilterCompletionOption(object->completionStateFilteringOption()) &&
               isMatchingTagsContainer(*object) && isMatchingDueDateFilterOption(object);
    }
    if (dynamic_cast<const ZKEmptyFilter*>(&filter)) return true;
    if (const auto* flags = dynamic_cast<const HVTasksFilter*>(&filter)) {
        // The flags must be equal: a filter with isUrgent off refuses urgent tasks rather than
        // ignoring urgency.
        if (flags->isImportant() != isImportant() || flags->isUrgent() != isUrgent() ||
            flags->isInbox() != isInbox())
            return false;
        const auto& text = flags->string();
        return !text || text->empty() || titleOrNoteContains(*this, *text);
    }
    if (const auto* report = dynamic_cast<const HVReportFilter*>(&filter)) {
        const double completed = completionTime();
        if (!afterOrAbout(completed, report->startTimeStamp()) ||
            !afterOrAbout(report->endTimeStamp(), completed))
            return false;
        return isMatchingTagsContainer(*report);
    }
    return unsupportedFilter();
}

bool KTTask::isMatchingFiltersArray(const std::vector<const ZKFilterProtocol*>& filters) const {
    // An empty list matches every task that gets here, and a null entry counts as an unsupported
    // filter.
    for (const ZKFilterProtocol* filter : filters)
        if (!(filter ? isMatchingFilter(*filter) : unsupportedFilter())) return false;
    return true;
}

bool KTTask::isMatchingFilterCompletionOption(std::int64_t option) const {
    switch (option) {
    case HVFilterObject::AnyTask:
        return true;
    case HVFilterObject::CompletedOnly:
        return isCompleted();
    case HVFilterObject::NotCompletedOnly:
        return !isCompleted();
    // An option outside the three known ones matches no task.
    default:
        return false;
    }
}

bool KTTask::isMatchingTagsContainer(const HVFilterObjectProtocol& filter) const {
    if (const auto* object = filterAs<HVFilterObject>(&filter)) {
        // isMatchingFilter has already tested this for the task list's filter; here it also covers
        // a direct call.
        const auto option = object->completionStateFilteringOption();
        if (option == HVFilterObject::NotCompletedOnly && isCompleted()) return false;
        if (option == HVFilterObject::CompletedOnly && !isCompleted()) return false;
    }
    if (filter.isSyncingWithPomodoro() && !isSyncingWithPomodoro()) return false;
    // The filter's tags are the ones to leave out, so an empty set leaves out nothing.
    if (filter.tagsCount() == 0) return true;
    // Asked of every task of a list: the filter's few tags are looked through, not copied.
    if (tagsCount() == 0) return !filter.containsTag(HVNoTagsTag::noTagsTitle());
    // One tag outside the filter's set is enough. With "home" in the filter, a task tagged "home"
    // and "work" passes and one tagged only "home" fails.
    for (std::size_t i = 0; i < tagsCount(); ++i) {
        const auto title = tagAtIndex(std::int64_t(i));
        if (title && !filter.containsTag(*title)) return true;
    }
    return false;
}

bool KTTask::isMatchingDueDateFilterOption(const HVFilterObject* filter) const {
    if (!filter) return true;
    const double date = filter->filtrationDate();
    const auto option = filter->dueDateFiltrationOption();
    // Stored dates and spans that are not finite read as none: the rule is off.
    if (option < HVFilterObject::DueOnDay || option > HVFilterObject::DueInSpan || !(date > 0) ||
        !std::isfinite(date))
        return true;
    const double duration = filter->filtrationDuration();
    if (option == HVFilterObject::DueInSpan && !(duration >= 0 && std::isfinite(duration))) return true;
    // Must come before the day comparisons, which answer true when the task has no due date.
    if (dueDate() <= 0) return false;
    switch (option) {
    case HVFilterObject::DueOnDay:
        return dueDateIsEqualDateDay(date);
    case HVFilterObject::DueOnOrAfter:
        return dueDateIsAfterOrEqualtoDayOfDate(true, date);
    case HVFilterObject::DueOnOrBefore:
        return dueDateIsAfterOrEqualtoDayOfDate(false, date);
    // DueInSpan arrives here, with both end days included: from Monday 10:00, a span of 172800 s
    // normally takes in all of Monday to Wednesday.
    default:
        return dueDateIsAfterOrEqualtoDayOfDate(true, date) &&
               dueDateIsAfterOrEqualtoDayOfDate(false, date + duration);
    }
}

bool KTTask::dueDateIsEqualDateDay(double date) const {
    // A missing date on either side sets no condition.
    if (date <= 0 || dueDate() <= 0) return true;
    return dayOrder(dueDate(), date) == 0;
}

bool KTTask::dueDateIsAfterOrEqualtoDayOfDate(bool after, double date) const {
    if (date <= 0 || dueDate() <= 0) return true;
    const int order = dayOrder(dueDate(), date);
    // The same day satisfies both directions, whatever the times of day.
    return order == 0 || (after ? order > 0 : order < 0);
}

double KTTask::dateWithoutTimeComponentsFromInterval(double date) {
    return Calendar::current()->startOfDay(date);
}

bool KTTask::containString(const std::string& text) const {
    if (text.empty()) return true;
    // The note is looked at here, and the rest of the search is left to the base class.
    if (note() && !note()->empty() && stringContainsIgnoringCase(*note(), text)) return true;
    return ZKTreeItemWithTitle::containString(text);
}

void KTTask::updateWithFilterObject(const ZKTreeItem* filterObject) {
    if (filterObject) {
        // The tree passes the filter as a tree item, so this casts across to its filter interface.
        // An item without that interface ends up as unsupported.
        const auto* filter = filterAs<ZKFilterProtocol, HVFilterObject>(filterObject);
        setIsHidden(!(filter ? isMatchingFilter(*filter) : unsupportedFilter()), false);
    } else {
        // Without a filter the task is shown, and isMatchingFilter is not asked.
        setIsHidden(false, false);
    }
    // Runs in both cases, after the task's own hidden state has been set.
    ZKTreeItemWithTitle::updateWithFilterObject(filterObject);
}
