#include "platform/calendar/FileCalendarStore.h"
#include "tests/calendar/MirrorFixture.h"

namespace {

// The mirror against the iCalendar files, with a second store on the folder as another program.
class FileStoreSync : public MirrorFixture {
  public:
    void SetUp() override {
        MirrorFixture::SetUp();
        manager = std::make_unique<HVCalendarSyncManager>(std::make_unique<FileCalendarStore>(calendars()),
                                                          *defaults, folder.path());
        store = nullptr;
    }
    std::string calendars() const { return folder.path() + "/Calendars"; }
    std::vector<CalendarEvent> eventsOf(const FileCalendarStore& other) const {
        return other
            .events(other.calendars().at(0).identifier, at("2024-01-01 00:00:00"), at("2025-01-01 00:00:00"))
            .value();
    }
};

TEST_F(FileStoreSync, ASynchronisationRunsAgainstTheCalendarFiles) {
    settings->setAllDayTaskRemindTime(36000);
    auto call = addTask("Call, then write", "2024-05-07 10:00:00");
    call->setNote("Line 1\nLine 2");
    call->setRemindMeDate(900);
    auto holiday = addTask("Holiday", "2024-05-08 00:00:00");
    holiday->setAllDayTask(true);
    holiday->setRemindMeDate(0);
    connect();

    FileCalendarStore other(calendars());
    ASSERT_EQ(other.calendars().size(), 1u);
    EXPECT_EQ(other.calendars()[0].title, ZKCalendarSyncManager::defaultCalendarName());
    auto events = eventsOf(other);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].title, "Call, then write");
    EXPECT_EQ(events[0].notes, "Line 1\nLine 2");
    EXPECT_EQ(events[0].alarms.at(0).relativeOffset, -900);
    EXPECT_TRUE(events[1].allDay);
    EXPECT_EQ(events[1].alarms.at(0).relativeOffset, 36000);
    EXPECT_EQ(call->idsInCalendarsArray(), std::vector<std::string>{events[0].externalIdentifier});

    // The other program renames one event and moves it by an hour; the task completes the other.
    events[0].title = "Call";
    *events[0].startDate += 3600;
    *events[0].endDate += 3600;
    ASSERT_FALSE(other.saveEvent(events[0], true));
    holiday->setCompletionState(3);
    manager->sync();
    scheduler->advance(1);

    EXPECT_EQ(call->title(), "Call");
    EXPECT_EQ(local(call->dueDate()), "2024-05-07 11:00:00");
    other.reset();
    events = eventsOf(other);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, "Call");
    EXPECT_EQ(baseTitles(), "Call");
}

// Bytes that are no UTF-8 in another program's event reach the task as U+FFFD, so the tasks can
// still be stored.
TEST_F(FileStoreSync, ATitleThatIsNoUtf8ReachesTheTaskRepaired) {
    auto call = addTask("Call", "2024-05-07 10:00:00");
    connect();
    FileCalendarStore other(calendars());
    auto events = eventsOf(other);
    events.at(0).title = "Bad \xff title";
    ASSERT_FALSE(other.saveEvent(events[0], true));
    manager->sync();
    scheduler->advance(1);
    EXPECT_EQ(call->title(), "Bad \uFFFD title");
    EXPECT_EQ(baseTitles(), call->title());
}

} // namespace
