#pragma once

#include "platform/foundation/CalendarStore.h"

#include <set>
#include <string>
#include <thread>
#include <vector>

// Calendars and events in memory, with the staging of a real store: saves and removals change the
// staged state, a commit makes it the stored one, a reset brings the stored one back. Any
// operation can be made to fail; a failed operation changes nothing.
class FakeCalendarStore : public CalendarStore {
  public:
    enum class Operation { SaveCalendar, SaveEvent, RemoveEvent, Commit, Events };

    ~FakeCalendarStore() override;

    void requestAccess(AccessReply reply) override;
    void refreshSourcesIfNecessary() override { ++refreshCount; }
    std::vector<CalendarSource> sources() const override { return sources_; }
    std::vector<CalendarInfo> calendars() const override { return staged_.calendars; }
    std::optional<std::vector<CalendarEvent>> events(const std::string& calendarIdentifier, double start,
                                                     double end) const override;
    std::optional<ZKError> saveCalendar(CalendarInfo& calendar, bool commit) override;
    std::optional<ZKError> saveEvent(CalendarEvent& event, bool commit) override;
    std::optional<ZKError> removeEvent(const CalendarEvent& event, bool commit) override;
    std::optional<ZKError> commit() override;
    void reset() override;
    std::string accessSettingsUrl() const override { return "settings://calendars"; }

    // ---- Set-up and inspection --------------------------------------------------------------------
    void addSource(CalendarSourceType type);
    // A calendar in the first source, stored at once; answers its identifier.
    std::string addCalendar(const std::string& title, bool writable = true);
    // An event stored at once, as another program would add it; answers it with its identifiers.
    CalendarEvent addEvent(CalendarEvent event);
    // The stored (committed) events of a calendar, in order.
    std::vector<CalendarEvent> storedEvents(const std::string& calendarIdentifier) const;
    std::vector<CalendarInfo> storedCalendars() const { return stored_.calendars; }

    void setFailing(Operation operation, bool failing);
    // Whether access is granted, and whether the reply comes on another thread.
    bool grantsAccess = true;
    bool repliesOnAnotherThread = false;
    // Waits for the replies sent from other threads.
    void joinReplies();
    int accessRequests = 0;
    int refreshCount = 0;
    int commitCount = 0;
    int resetCount = 0;
    // Operations counted by kind (failed ones too).
    int eventSaves = 0;
    int eventRemovals = 0;

  private:
    struct State {
        std::vector<CalendarInfo> calendars;
        std::vector<CalendarEvent> events;
    };
    std::optional<ZKError> failure(Operation operation) const;
    const CalendarInfo* stagedCalendar(const std::string& identifier) const;

    std::vector<CalendarSource> sources_;
    State stored_;
    State staged_;
    std::set<Operation> failing_;
    int sequence_ = 0;
    std::vector<std::thread> replyThreads_;
};
