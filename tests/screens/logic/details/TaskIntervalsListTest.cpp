/*
 * Checks the rows of a task's intervals, the edits that are refused with a code and an alert, and
 * adding and deleting. Tests start from three 25-minute intervals at 09:00, 10:00 and 11:00, with
 * the clock at 12:00. Edits and deletions name an interval by its ID, because a row number can
 * point to another interval once the list changes.
 */
#include "screens/logic/details/KTTaskIntervalsList.h"
#include "tests/screens/logic/details/DetailsFixture.h"

namespace {

class TaskIntervalsListTest : public DetailsFixture {
  protected:
    TaskIntervalsListTest() {
        record("2024-05-06 09:00:00");
        record("2024-05-06 10:00:00");
        record("2024-05-06 11:00:00");
        intervals.setTask(task);
    }
    // The row has to exist: `pomodoroForRow` gives null past the end, and the result is used
    // unchecked.
    std::string startOfRow(std::size_t row) const {
        return Calendar::current()->format(intervals.pomodoroForRow(row)->startTimeStamp(), "HH:mm");
    }

    KTTaskIntervalsList intervals{KTTaskIntervalsList::Order::NewestFirst};
};

TEST_F(TaskIntervalsListTest, RowsListTheNewestFirstAndTheCountEditorTheOldestFirst) {
    EXPECT_EQ(intervals.numberOfRows(), 3u);
    EXPECT_EQ(startOfRow(0), "11:00");
    EXPECT_EQ(startOfRow(2), "09:00");
    // Row 0 is the newest, which is index 2 counted from the oldest. A row out of range also
    // answers 0, so that answer alone does not prove the row exists.
    EXPECT_EQ(intervals.intervalIndexForRow(0), 2u);
    EXPECT_EQ(intervals.intervalIndexForRow(7), 0u);
    EXPECT_EQ(intervals.pomodoroForRow(3), nullptr);
    EXPECT_EQ(intervals.rowOfPomodoroWithID(intervals.pomodoroIDForRow(1)), 1u);

    KTTaskIntervalsList oldestFirst{KTTaskIntervalsList::Order::OldestFirst};
    oldestFirst.setTask(task);
    EXPECT_EQ(oldestFirst.pomodoroIDForRow(0), intervals.pomodoroIDForRow(2));
}

TEST_F(TaskIntervalsListTest, EditsAreCheckedBeforeTheyAreStored) {
    const std::string newest = intervals.pomodoroIDForRow(0);
    EXPECT_EQ(KTTaskIntervalsList::durationFromText("40"), 2400);
    // 40 minutes from 11:00 end at 11:40, still before 12:00, so the edit is accepted.
    EXPECT_EQ(intervals.commitDuration(newest, KTTaskIntervalsList::durationFromText("40")),
              KTPomodoro::Acceptable);
    EXPECT_EQ(intervals.pomodoroForRow(0)->commonTimeInterval(), 2400);

    struct Case {
        const char* name;
        std::int32_t code;
        std::int32_t answer;
        const char* alert;
    };
    const std::string middle = intervals.pomodoroIDForRow(1);
    // The edits run while this array is filled, in order, so alert i belongs to case i. Moving the
    // middle interval to 11:50 would end it at 12:15. The last two cases first set a length, which
    // must be accepted: one minute at 09:05 lies inside 09:00 to 09:25, and 1500 seconds at 09:00
    // match that interval exactly.
    const Case cases[] = {
        {"NoDigits", KTPomodoro::ZeroDuration,
         intervals.commitDuration(middle, KTTaskIntervalsList::durationFromText("abc")),
         "The interval duration must be greater than zero"},
        {"EndsAfterNow", KTPomodoro::EndsAfterNow,
         intervals.commitStartTimeStamp(middle, at("2024-05-06 11:50:00")),
         "The interval must end before the current time"},
        {"InsideAnother", KTPomodoro::CrossesOtherPomodoro,
         intervals.commitDuration(middle, 60) == 0
             ? intervals.commitStartTimeStamp(middle, at("2024-05-06 09:05:00"))
             : -1,
         "The interval intersects one of the other intervals"},
        {"EqualToAnother", KTPomodoro::CrossesOtherPomodoro,
         intervals.commitDuration(middle, 1500) == 0
             ? intervals.commitStartTimeStamp(middle, at("2024-05-06 09:00:00"))
             : -1,
         "The interval intersects one of the other intervals"},
    };
    // Stops here on a mismatch, since the loop indexes the alerts by case. An exact count also
    // shows that the accepted length changes raised no alert.
    ASSERT_EQ(alerts.shown().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].answer, cases[i].code);
        EXPECT_EQ(alerts.shown()[i].message, cases[i].alert);
    }
    // Refused starts left the interval at 10:00; its length is 1500 because the last case set it
    // back from 60.
    EXPECT_EQ(startOfRow(1), "10:00");
    EXPECT_EQ(intervals.pomodoroForRow(1)->commonTimeInterval(), 1500);
}

TEST_F(TaskIntervalsListTest, PlusEndsNowOrJustBeforeTheIntervalItWouldOverlap) {
    intervals.pomodoroForRow(0)->deleteFromParent();
    record("2024-05-06 11:30:00"); // ended 11:55, five minutes ago
    // Ending now would mean starting at 11:35, inside the interval of 11:30 to 11:55. The new one
    // therefore ends 0.1 s before 11:30 and takes row 1, with the 25 minutes from the settings as
    // its length.
    const std::string added = intervals.addPomodoro();
    const auto row = intervals.rowOfPomodoroWithID(added);
    ASSERT_TRUE(row);
    EXPECT_EQ(*row, 1u);
    const auto pomodoro = intervals.pomodoroForRow(*row);
    EXPECT_NEAR(pomodoro->startTimeStamp() + pomodoro->commonTimeInterval(), at("2024-05-06 11:30:00") - 0.1,
                1e-6);
    EXPECT_EQ(pomodoro->commonTimeInterval(), 1500);
}

TEST_F(TaskIntervalsListTest, DeletingAsksFirstAndActsOnTheIntervalAskedAbout) {
    int deleted = 0;
    // With no interval chosen there is a beep and no question.
    intervals.deletePomodoroWithQuestion(std::nullopt, [&] { ++deleted; });
    EXPECT_EQ(alerts.beepCount(), 1);
    EXPECT_EQ(alerts.pendingCount(), 0u);

    intervals.deletePomodoroWithQuestion(intervals.pomodoroIDForRow(2), [&] { ++deleted; });
    EXPECT_EQ(alerts.shown().back().message, "Are you sure you want to delete selected interval?");
    alerts.answer(0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(startOfRow(1), "10:00");
    // The count is taken after the deletion: with two rows left, deleted row 2 gives way to row 1,
    // row 0 stays, and an empty list selects nothing.
    EXPECT_EQ(KTTaskIntervalsList::rowToSelectAfterDeleting(2, intervals.numberOfRows()), 1u);
    EXPECT_EQ(KTTaskIntervalsList::rowToSelectAfterDeleting(0, intervals.numberOfRows()), 0u);
    EXPECT_EQ(KTTaskIntervalsList::rowToSelectAfterDeleting(0, 0), std::nullopt);

    // Asks about 11:00 in row 0. The new 11:30 interval then takes row 0 and pushes it to row 1,
    // where it is removed. Confirming must neither delete 11:30 in its place nor run the callback,
    // so 11:30 and 10:00 remain.
    intervals.deletePomodoroWithQuestion(intervals.pomodoroIDForRow(0), [&] { ++deleted; });
    record("2024-05-06 11:30:00");                   // rows move while asking
    intervals.pomodoroForRow(1)->deleteFromParent(); // the one asked about is merged away
    alerts.answer(0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(intervals.numberOfRows(), 2u);
}

} // namespace
