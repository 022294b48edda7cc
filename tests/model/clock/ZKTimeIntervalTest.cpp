/*
 * Checks time intervals against a pinned time zone, first weekday and current time, so that
 * results do not depend on the machine. Intervals are built from local date texts and turned back
 * into such texts for comparison. The main rule is that days, weeks and months follow the calendar
 * and not fixed numbers of seconds, so each ends where the next begins even when a clock change
 * makes a day longer or shorter. Tests that use dates pin the zone first.
 */
#include "model/ZKTimeInterval.h"

#include "tests/support/PinnedCalendarTest.h"

#include <cmath>

namespace {

class ZKTimeIntervalTest : public PinnedCalendarTest {
  protected:
    static std::string range(const ZKTimeInterval& interval) {
        return local(interval.startTimeStamp()) + " - " + local(interval.endTimeStamp());
    }
    // Joins the ranges in the order given, so a comparison also checks that the newest day comes
    // first.
    static std::string days(const std::vector<ZKTimeIntervalPtr>& intervals) {
        std::string text;
        for (const auto& day : intervals)
            text += (text.empty() ? "" : ", ") + range(*day);
        return text;
    }
    // Goes through the real setters, so their snapping applies. Setting the start on a new
    // interval first moves the end to that day, and the second call then replaces it. An end that
    // is not later than the start would pull the start back to midnight.
    static ZKTimeIntervalPtr interval(const std::string& start, const std::string& end) {
        auto item = ZKTreeItem::create<ZKTimeInterval>();
        item->setStartTimeStamp(at(start));
        item->setEndTimeStamp(at(end));
        return item;
    }
};

TEST_F(ZKTimeIntervalTest, NewIntervalIsEmptyAndAnOrdinaryTreeItem) {
    auto item = ZKTreeItem::create<ZKTimeInterval>();
    EXPECT_EQ(item->startTimeStamp(), 0);
    EXPECT_EQ(item->endTimeStamp(), 0);
    EXPECT_EQ(item->ID().size(), 36u);
    // The equal count shows that the interval adds no keys of its own, so its start and end are
    // not among the registered properties.
    EXPECT_EQ(item->zkClass().propertyKeysCount(), ZKTreeItem::treeItemClass().propertyKeysCount());
}

TEST_F(ZKTimeIntervalTest, ClearIntervalReachesFromMidnightToNow) {
    pin("Europe/Berlin", 2);
    setNow("2024-03-05 14:00:00");
    // This range stops at the current time instead of the end of the day, and so is empty exactly
    // at midnight.
    EXPECT_EQ(range(*ZKTimeInterval::clearTimeInterval()), "2024-03-05 00:00:00 - 2024-03-05 14:00:00");
    setNow("2024-03-05 00:00:00");
    EXPECT_EQ(range(*ZKTimeInterval::clearTimeInterval()), "2024-03-05 00:00:00 - 2024-03-05 00:00:00");
}

TEST_F(ZKTimeIntervalTest, SettersSnapTheOtherEndToTheDay) {
    pin("America/New_York", 1);
    struct Case {
        const char* name;
        bool setsStart;
        const char* value;
        const char* expected;
    };
    // Each row changes one end of the range 10:00 to 12:00 on 5 March. An end at or before the
    // start moves the start to midnight of the end's day; a start after the end moves the end to
    // 23:59:58 of the start's day. Otherwise the other end stays.
    const Case cases[] = {
        {"end before start", false, "2024-03-05 09:00:00", "2024-03-05 00:00:00 - 2024-03-05 09:00:00"},
        {"end at start", false, "2024-03-05 10:00:00", "2024-03-05 00:00:00 - 2024-03-05 10:00:00"},
        {"end after start", false, "2024-03-06 08:00:00", "2024-03-05 10:00:00 - 2024-03-06 08:00:00"},
        {"start after end", true, "2024-03-05 15:00:00", "2024-03-05 15:00:00 - 2024-03-05 23:59:58"},
        {"start in the last seconds", true, "2024-03-05 23:59:59",
         "2024-03-05 23:59:59 - 2024-03-05 23:59:58"},
        {"start before end", true, "2024-03-04 15:00:00", "2024-03-04 15:00:00 - 2024-03-05 12:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = interval("2024-03-05 10:00:00", "2024-03-05 12:00:00");
        if (c.setsStart)
            item->setStartTimeStamp(at(c.value));
        else
            item->setEndTimeStamp(at(c.value));
        EXPECT_EQ(range(*item), c.expected);
    }
    auto item = interval("2024-03-05 10:00:00", "2024-03-05 12:00:00");
    item->setEndTimeStamp(NAN); // no comparison holds for NaN: no snapping
    EXPECT_EQ(local(item->startTimeStamp()), "2024-03-05 10:00:00");
}

TEST_F(ZKTimeIntervalTest, DaysListTheCalendarDaysNewestFirst) {
    for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
        SCOPED_TRACE(zone);
        pin(zone, 2);
        // The range covers 47 hours but touches three calendar days, and each is returned whole,
        // not cut to the range.
        EXPECT_EQ(days(interval("2024-03-04 10:00:00", "2024-03-06 09:00:00")->daysArray()),
                  "2024-03-06 00:00:00 - 2024-03-07 00:00:00, 2024-03-05 00:00:00 - 2024-03-06 00:00:00, "
                  "2024-03-04 00:00:00 - 2024-03-05 00:00:00");
        // An end at a midnight does not add the day that begins there.
        EXPECT_EQ(days(interval("2024-03-04 10:00:00", "2024-03-05 00:00:00")->daysArray()),
                  "2024-03-04 00:00:00 - 2024-03-05 00:00:00");
        // Start and end are the same midnight, so no day is touched.
        EXPECT_TRUE(interval("2024-03-04 00:00:00", "2024-03-04 00:00:00")->daysArray().empty());
    }
}

TEST_F(ZKTimeIntervalTest, DaysStayWholeCalendarDaysAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        const char* start;
        const char* end;
        const char* expected;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2024-10-26 10:00:00", "2024-10-28 09:00:00",
         "2024-10-28 00:00:00 - 2024-10-29 00:00:00, 2024-10-27 00:00:00 - 2024-10-28 00:00:00, "
         "2024-10-26 00:00:00 - 2024-10-27 00:00:00"},
        {"America/New_York", "2024-03-09 10:00:00", "2024-03-11 09:00:00",
         "2024-03-11 00:00:00 - 2024-03-12 00:00:00, 2024-03-10 00:00:00 - 2024-03-11 00:00:00, "
         "2024-03-09 00:00:00 - 2024-03-10 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        pin(c.zone, 1);
        const auto list = interval(c.start, c.end)->daysArray();
        EXPECT_EQ(days(list), c.expected);
        // The change day lasts 25 or 23 hours.
        ASSERT_EQ(list.size(), 3u);
        // The middle day is the one with the clock change, so its length differs from 86400
        // seconds by one hour in either direction.
        EXPECT_EQ(std::abs(list[1]->endTimeStamp() - list[1]->startTimeStamp() - 86400), 3600);
        // Two hours after midnight is the critical spot: in New York the clock jumps from 02:00 to
        // 03:00 at that instant, and in Berlin the hour that occurs twice begins. The day found
        // from there must still be the same.
        EXPECT_EQ(range(*ZKTimeInterval::dayForTimeStamp(list[1]->startTimeStamp() + 7200)), range(*list[1]));
    }
    // A time stamp that is not finite lies in no day (once some absurd finite one).
    for (double none : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_EQ(ZKTimeInterval::dayForTimeStamp(none), nullptr) << none;
}

TEST_F(ZKTimeIntervalTest, PresetsInTwoZonesAndBothFirstWeekdays) {
    struct Case {
        const char* now;
        // 1 means Sunday and 2 means Monday. For Tuesday 2 April 2024 the week therefore begins on
        // 31 March or on 1 April.
        int firstWeekday;
        // As the rows show, 0 is today, 1 yesterday, 2 this week, 3 the previous week, 4 this
        // month, 5 the previous month and 6 this year. Type 4 runs to the end of today, while type
        // 6 stops at the current time.
        long type;
        const char* expected;
    };
    // Periods used to end 2 s (days) or 10 s (weeks, the previous month) before the next began, so
    // work started in those seconds was in no period; now each ends where the next begins.
    // The previous week and month hold Berlin's change to summer time (31 March); the week of
    // 5 November holds New York's change to winter time (3 November).
    const Case cases[] = {
        {"2024-04-02 14:30:00", 2, 0, "2024-04-02 00:00:00 - 2024-04-03 00:00:00"},
        {"2024-04-02 14:30:00", 2, 1, "2024-04-01 00:00:00 - 2024-04-02 00:00:00"},
        {"2024-04-02 14:30:00", 2, 2, "2024-04-01 00:00:00 - 2024-04-08 00:00:00"},
        {"2024-04-02 14:30:00", 2, 3, "2024-03-25 00:00:00 - 2024-04-01 00:00:00"},
        {"2024-04-02 14:30:00", 1, 2, "2024-03-31 00:00:00 - 2024-04-07 00:00:00"},
        {"2024-04-02 14:30:00", 1, 3, "2024-03-24 00:00:00 - 2024-03-31 00:00:00"},
        {"2024-04-02 14:30:00", 2, 4, "2024-04-01 00:00:00 - 2024-04-03 00:00:00"},
        {"2024-04-02 14:30:00", 2, 5, "2024-03-01 00:00:00 - 2024-04-01 00:00:00"},
        {"2024-04-02 14:30:00", 2, 6, "2024-01-01 00:00:00 - 2024-04-02 14:30:00"},
        {"2024-11-05 10:00:00", 1, 3, "2024-10-27 00:00:00 - 2024-11-03 00:00:00"},
        {"2024-11-05 10:00:00", 2, 3, "2024-10-28 00:00:00 - 2024-11-04 00:00:00"},
        {"2024-11-05 10:00:00", 1, 2, "2024-11-03 00:00:00 - 2024-11-10 00:00:00"},
        {"2024-01-20 08:00:00", 2, 5, "2023-12-01 00:00:00 - 2024-01-01 00:00:00"},
        // Late on a day of 25 hours, yesterday is still the day before.
        {"2024-10-27 23:30:00", 2, 1, "2024-10-26 00:00:00 - 2024-10-27 00:00:00"},
        {"2024-11-03 23:30:00", 2, 1, "2024-11-02 00:00:00 - 2024-11-03 00:00:00"},
    };
    // The same local texts are expected in both zones, although the clock changes fall on
    // different dates. At 23:30 on a day of 25 hours, 24.5 hours have passed since midnight, so
    // going back 24 hours would still land on the same day at 00:30.
    for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.now + " first weekday " +
                         std::to_string(c.firstWeekday) + " type " + std::to_string(c.type));
            pin(zone, c.firstWeekday);
            setNow(c.now);
            EXPECT_EQ(range(*ZKTimeInterval::timeIntervalForType(c.type)), c.expected);
        }
    }
}

TEST_F(ZKTimeIntervalTest, DayPresetsInZonesWithOddDays) {
    struct Case {
        const char* zone;
        const char* now;
        long type;
        const char* expected;
        // The length is given separately because the local texts hide it: midnight to midnight
        // looks like 24 hours, but on Lord Howe's spring change day it is 23.5 hours, or 84600
        // seconds.
        double hours;
    };
    // Lord Howe moves its clock by half an hour; Santiago's day of spring change begins at 01:00
    // and its day of autumn change has 25 hours; Kolkata keeps a half-hour offset all year.
    const Case cases[] = {
        {"Australia/Lord_Howe", "2024-10-06 12:00:00", 0, "2024-10-06 00:00:00 - 2024-10-07 00:00:00", 23.5},
        {"Australia/Lord_Howe", "2024-04-07 12:00:00", 0, "2024-04-07 00:00:00 - 2024-04-08 00:00:00", 24.5},
        {"Australia/Lord_Howe", "2024-04-08 00:10:00", 1, "2024-04-07 00:00:00 - 2024-04-08 00:00:00", 24.5},
        {"America/Santiago", "2024-09-08 12:00:00", 0, "2024-09-08 01:00:00 - 2024-09-09 00:00:00", 23},
        {"America/Santiago", "2024-09-09 00:30:00", 1, "2024-09-08 01:00:00 - 2024-09-09 00:00:00", 23},
        {"America/Santiago", "2024-04-06 12:00:00", 0, "2024-04-06 00:00:00 - 2024-04-07 00:00:00", 25},
        {"Asia/Kolkata", "2024-03-05 00:00:00", 0, "2024-03-05 00:00:00 - 2024-03-06 00:00:00", 24},
        {"Asia/Kolkata", "2024-03-05 23:59:59", 1, "2024-03-04 00:00:00 - 2024-03-05 00:00:00", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.now + " type " + std::to_string(c.type));
        pin(c.zone, 2);
        setNow(c.now);
        const auto period = ZKTimeInterval::timeIntervalForType(c.type);
        EXPECT_EQ(range(*period), c.expected);
        // The lengths are whole numbers of seconds that a double holds exactly, so no tolerance is
        // needed.
        EXPECT_EQ(period->endTimeStamp() - period->startTimeStamp(), c.hours * 3600);
    }
}

TEST_F(ZKTimeIntervalTest, UnknownPresetIsEmptyAndTodayIsTheWholeDay) {
    pin("Europe/Berlin", 2);
    setNow("2024-03-31 12:00:00");
    // Types outside 0 to 6 give an interval with both ends at 0 and not a null pointer, so the
    // result can be used without a check.
    for (long type : {7L, -1L, 100L}) {
        auto item = ZKTimeInterval::timeIntervalForType(type);
        EXPECT_EQ(item->startTimeStamp(), 0);
        EXPECT_EQ(item->endTimeStamp(), 0);
    }
    // The clock changes in Berlin on this day, so the whole day has 23 hours; the current time of
    // noon does not cut it short.
    EXPECT_EQ(range(*ZKTimeInterval::today()), "2024-03-31 00:00:00 - 2024-04-01 00:00:00");
}

TEST_F(ZKTimeIntervalTest, SumIsTheHullOfBothRanges) {
    pin("Asia/Tokyo", 1);
    auto a = interval("2024-03-05 10:00:00", "2024-03-05 12:00:00");
    auto b = interval("2024-03-04 08:00:00", "2024-03-04 09:00:00");
    // The result takes the earlier start and the later end, including the gap between them: ranges
    // of two hours and one hour give 28 hours here. The second call shows that the order of the
    // arguments does not matter.
    EXPECT_EQ(range(*ZKTimeInterval::timeIntervalWithSummInterval1TimeInterval2(*a, *b)),
              "2024-03-04 08:00:00 - 2024-03-05 12:00:00");
    EXPECT_EQ(range(*ZKTimeInterval::timeIntervalWithSummInterval1TimeInterval2(*b, *a)),
              "2024-03-04 08:00:00 - 2024-03-05 12:00:00");
}

} // namespace
