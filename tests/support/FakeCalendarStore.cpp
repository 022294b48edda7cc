/*
 * Keeps two copies of the calendars and events: the staged one, which saves, removals and queries
 * work on, and the stored one, which commit overwrites and reset restores from. Each store
 * operation first asks failure() whether the test wants it to fail. The test's own addCalendar and
 * addEvent write to both copies, bypassing commits and their counter. Sources belong to neither
 * copy, so a reset leaves them alone.
 */
#include "tests/support/FakeCalendarStore.h"

#include <algorithm>

FakeCalendarStore::~FakeCalendarStore() {
    joinReplies();
}

void FakeCalendarStore::joinReplies() {
    // A std::thread destroyed while still joinable ends the program, so the destructor comes
    // through here too.
    for (auto& thread : replyThreads_)
        thread.join();
    replyThreads_.clear();
}

void FakeCalendarStore::requestAccess(AccessReply reply) {
    ++accessRequests;
    if (repliesOnAnotherThread)
        replyThreads_.emplace_back([reply = std::move(reply), granted = grantsAccess] { reply(granted); });
    else
        reply(grantsAccess);
}

std::optional<std::vector<CalendarEvent>> FakeCalendarStore::events(const std::string& calendarIdentifier,
                                                                    double start, double end) const {
    // No value means failure or an unknown calendar; a known calendar without matches gives an
    // empty list.
    if (failure(Operation::Events) || !stagedCalendar(calendarIdentifier)) return std::nullopt;
    std::vector<CalendarEvent> found;
    // An event counts if it overlaps the range, and merely touching an end is not enough: for 10
    // to 12, an event from 9 to 11 is found, but one from 9 to 10 or from 12 to 13 is not. Events
    // lacking either date are skipped.
    for (const auto& event : staged_.events)
        if (event.calendarIdentifier == calendarIdentifier && event.startDate && event.endDate &&
            *event.startDate<end&& * event.endDate> start)
            found.push_back(event);
    return found;
}

std::optional<ZKError> FakeCalendarStore::saveCalendar(CalendarInfo& calendar, bool commit) {
    if (auto error = failure(Operation::SaveCalendar)) return error;
    if (std::none_of(sources_.begin(), sources_.end(),
                     [&](const auto& source) { return source.identifier == calendar.sourceIdentifier; }))
        return ZKError{"FakeCalendarStore", 2, "No such source"};
    auto it = std::find_if(staged_.calendars.begin(), staged_.calendars.end(),
                           [&](const auto& c) { return c.identifier == calendar.identifier; });
    // A new calendar gets its identifier written back into the caller's object. An identifier that
    // is set but not staged is kept, and the calendar is added under it.
    if (calendar.identifier.empty() || it == staged_.calendars.end()) {
        if (calendar.identifier.empty()) calendar.identifier = "calendar-" + std::to_string(++sequence_);
        staged_.calendars.push_back(calendar);
    } else {
        *it = calendar;
    }
    // If this commit fails, the change remains staged until a later commit or a reset.
    return commit ? this->commit() : std::nullopt;
}

std::optional<ZKError> FakeCalendarStore::saveEvent(CalendarEvent& event, bool commit) {
    // Counted before any check, so refused saves show up as well.
    ++eventSaves;
    if (auto error = failure(Operation::SaveEvent)) return error;
    // The calendar checked is the one the event now names, so moving an event into a read-only
    // calendar is refused, whatever calendar it was in before.
    const CalendarInfo* calendar = stagedCalendar(event.calendarIdentifier);
    if (!calendar || !calendar->allowsContentModifications)
        return ZKError{"FakeCalendarStore", 3, "The calendar refuses changes"};
    auto it = std::find_if(staged_.events.begin(), staged_.events.end(),
                           [&](const auto& e) { return e.identifier == event.identifier; });
    if (event.identifier.empty() || it == staged_.events.end()) {
        // Both identifiers share one number, and only those left empty are filled in.
        const std::string number = std::to_string(++sequence_);
        if (event.identifier.empty()) event.identifier = "event-" + number;
        if (event.externalIdentifier.empty()) event.externalIdentifier = "external-" + number;
        staged_.events.push_back(event);
    } else {
        *it = event;
    }
    return commit ? this->commit() : std::nullopt;
}

std::optional<ZKError> FakeCalendarStore::removeEvent(const CalendarEvent& event, bool commit) {
    ++eventRemovals;
    if (auto error = failure(Operation::RemoveEvent)) return error;
    auto it = std::find_if(staged_.events.begin(), staged_.events.end(),
                           [&](const auto& e) { return e.identifier == event.identifier; });
    // Looks in the staged state, so removing the same event twice fails the second time even
    // before a commit.
    if (it == staged_.events.end()) return ZKError{"FakeCalendarStore", 4, "No such event"};
    staged_.events.erase(it);
    return commit ? this->commit() : std::nullopt;
}

std::optional<ZKError> FakeCalendarStore::commit() {
    ++commitCount;
    // On failure the staged changes are kept, and the commit can be tried again.
    if (auto error = failure(Operation::Commit)) return error;
    stored_ = staged_;
    return std::nullopt;
}

void FakeCalendarStore::reset() {
    ++resetCount;
    staged_ = stored_;
}

void FakeCalendarStore::addSource(CalendarSourceType type) {
    sources_.push_back({"source-" + std::to_string(++sequence_), type, "Source"});
}

std::string FakeCalendarStore::addCalendar(const std::string& title, bool writable) {
    // Sources, calendars and events draw on one sequence: on an empty store this makes "source-1"
    // and then "calendar-2", and an event added next is "event-3".
    if (sources_.empty()) addSource(CalendarSourceType::Local);
    CalendarInfo calendar{"calendar-" + std::to_string(++sequence_), title, writable,
                          sources_.front().identifier};
    stored_.calendars.push_back(calendar);
    staged_.calendars.push_back(calendar);
    return calendar.identifier;
}

CalendarEvent FakeCalendarStore::addEvent(CalendarEvent event) {
    const std::string number = std::to_string(++sequence_);
    // Replaces any identifier passed in, unlike saveEvent, whereas an external identifier is kept.
    event.identifier = "event-" + number;
    if (event.externalIdentifier.empty()) event.externalIdentifier = "external-" + number;
    // Written to both copies, so that a reset does not lose the event and it needs no commit.
    stored_.events.push_back(event);
    staged_.events.push_back(event);
    return event;
}

std::vector<CalendarEvent> FakeCalendarStore::storedEvents(const std::string& calendarIdentifier) const {
    std::vector<CalendarEvent> found;
    for (const auto& event : stored_.events)
        if (event.calendarIdentifier == calendarIdentifier) found.push_back(event);
    return found;
}

void FakeCalendarStore::setFailing(Operation operation, bool failing) {
    if (failing)
        failing_.insert(operation);
    else
        failing_.erase(operation);
}

std::optional<ZKError> FakeCalendarStore::failure(Operation operation) const {
    if (!failing_.count(operation)) return std::nullopt;
    return ZKError{"FakeCalendarStore", 1, "Injected failure"};
}

const CalendarInfo* FakeCalendarStore::stagedCalendar(const std::string& identifier) const {
    // The pointer leads into the staged list and holds only until that list changes.
    for (const auto& calendar : staged_.calendars)
        if (calendar.identifier == identifier) return &calendar;
    return nullptr;
}
