/*
 * Checks a pomodoro record on its own terms: its defaults, its overlap and range questions, how it
 * is made from a timer or a configuration, and which new starts and lengths it accepts. Overlap
 * and range tests ask loose records directly, while the validation tests put records into the
 * fixture's container, where there are others to collide with. Where a timer is involved, a fake
 * scheduler supplies the time, so the expected stamps are exact.
 */
#include "model/ZKTimeInterval.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/timer/TimerFixture.h"
#include "timer/TimerConfigurationObjects.h"

#include <gtest/gtest.h>

namespace {

// The record gets no parent. State defaults to 3, completed; with state 4, skipped, skipTime
// decides where the record ends.
std::shared_ptr<KTPomodoro> record(double start, double length, std::int64_t state = 3, double skipTime = 0) {
    auto pomodoro = ZKTreeItem::create<KTPomodoro>();
    pomodoro->setStartTimeStamp(start);
    pomodoro->setCommonTimeInterval(length);
    pomodoro->setCompletionState(state);
    pomodoro->setSkipTimeStamp(skipTime);
    return pomodoro;
}

TEST(KTPomodoro, NewRecordIsUnstartedWorkOf1500Seconds) {
    auto pomodoro = ZKTreeItem::create<KTPomodoro>();
    EXPECT_EQ(pomodoro->commonTimeInterval(), 1500);
    EXPECT_EQ(pomodoro->startTimeStamp(), 0);
    EXPECT_EQ(pomodoro->completionState(), 0);
    EXPECT_FALSE(pomodoro->isRest());
}

TEST(KTPomodoro, OverlapLeavesAMarginAtBothEnds) {
    // Records without possible times overlap nothing: these start in 2023.
    const double t = 1'700'000'000;
    struct Case {
        const char* name;
        std::shared_ptr<KTPomodoro> a, b;
        bool crosses;
    };
    // A completed record spans its start to start + length: the first pair meets at t + 2500 and
    // stays apart, while a start at t + 2499 shares one second and counts. A skipped record ends
    // at its skip stamp instead, so t + 1000 to t + 1100 meets t + 1050 but not t + 1200.
    const Case cases[] = {
        {"TouchingRecordsDoNotOverlap", record(t + 1000, 1500), record(t + 2500, 1500), false},
        {"OneSecondOfSharedTimeOverlaps", record(t + 1000, 1500), record(t + 2499, 1500), true},
        {"SameStartAlwaysOverlaps", record(t + 1000, 60), record(t + 1000, 1500), true},
        {"StartsWithinAMillisecondOverlap", record(t + 1000, 0), record(t + 1000.0005, 0), true},
        {"SkippedRecordEndsAtItsSkip", record(t + 1000, 1500, 4, t + 1100), record(t + 1050, 10), true},
        {"SkippedRecordHoldsNothingAfterItsSkip", record(t + 1000, 1500, 4, t + 1100), record(t + 1200, 10),
         false},
        {"SkippedRecordWithoutSkipTimeHoldsNothing", record(t + 1000, 1500, 4, 0), record(t + 1200, 10),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked both ways: a true row needs only one record to see the overlap, a false row needs
        // both to deny it.
        EXPECT_EQ(c.a->hasCrossWithPomodoro(*c.b) || c.b->hasCrossWithPomodoro(*c.a), c.crosses);
    }
    EXPECT_TRUE(record(t + 1000, 1500, 4, t + 1100)->isTimeStampInPomodoro(t + 1050));
    EXPECT_FALSE(record(t + 1000, 1500, 4, 0)->isTimeStampInPomodoro(t + 1050));
}

TEST(KTPomodoro, StartedInARangeIncludesItsStartButNotItsEnd) {
    auto range = ZKTreeItem::create<ZKTimeInterval>();
    range->setEndTimeStamp(2000);
    range->setStartTimeStamp(1000);
    EXPECT_TRUE(record(1000, 1500)->wasStartedInTimeInterval(*range));
    // The range is half-open, so of two ranges laid end to end at 2000, only the later one counts
    // a start at exactly 2000.
    EXPECT_TRUE(record(1999.9, 1500)->wasStartedInTimeInterval(*range));
    EXPECT_FALSE(record(2000, 1500)->wasStartedInTimeInterval(*range));
    EXPECT_FALSE(record(999.9, 1500)->wasStartedInTimeInterval(*range));
}

TEST(KTPomodoro, RecordOfATimerCopiesItsInterval) {
    FakeScheduler scheduler(1000);
    auto timer = ZKTreeItem::create<KTPomodoroTimer>();
    timer->setDuration(300);
    timer->setIsRest(true);
    timer->setRoundIndex(5);
    timer->start();
    scheduler.advance(40);
    // The timer was never paused, yet the record shows 1040 as its resume stamp. The skip at 1040
    // then drops the 40 running seconds by moving the start from 1000 to 1040, which is why the
    // start and skip stamps are equal below.
    timer->resume();
    timer->skip();
    auto pomodoro = KTPomodoro::pomodoroWithTimer(*timer);
    EXPECT_EQ(pomodoro->completionState(), 4);
    EXPECT_EQ(pomodoro->startTimeStamp(), 1040);
    EXPECT_EQ(pomodoro->skipTimeStamp(), 1040);
    EXPECT_EQ(pomodoro->commonTimeInterval(), 300);
    EXPECT_EQ(pomodoro->roundIndex(), 5);
    EXPECT_TRUE(pomodoro->isRest());
    EXPECT_EQ(pomodoro->resumeTimeStamp(), 1040);
    EXPECT_FALSE(pomodoro->needsReloading());
    EXPECT_FALSE(pomodoro->parentPomodoroID());
}

TEST(KTPomodoro, RecordOfAConfigurationTakesItsKindAndLengthOnly) {
    const struct {
        const char* name;
        bool isRest, isBigRest;
        double duration;
    } rows[] = {
        {"work", false, false, 1500}, {"short break", true, false, 300}, {"long break", true, true, 900}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KTTimerConfigurationObject configuration;
        configuration.isRest = row.isRest;
        configuration.isBigRest = row.isBigRest;
        configuration.duration = row.duration;
        // Differs from a new record's 0, so the round checked below shows that this value is not
        // copied.
        configuration.roundIndex = 3;
        const auto pomodoro = KTPomodoro::pomodoroWithTimerConfigurator(configuration);
        EXPECT_EQ(pomodoro->isRest(), row.isRest);
        EXPECT_EQ(pomodoro->commonTimeInterval(), row.duration);
        EXPECT_EQ(pomodoro->roundIndex(), 0);
        EXPECT_EQ(pomodoro->completionState(), 0);
        EXPECT_EQ(pomodoro->startTimeStamp(), 0);
        EXPECT_FALSE(pomodoro->needsReloading());
        EXPECT_FALSE(pomodoro->parentTaskID());
    }
}

class Validation : public TimerFixture {};

TEST_F(Validation, CodesForNewStartsAndLengths) {
    addRecord(3, false, 0, day + 1000, 1500);
    auto edited = addRecord(3, false, 0, day + 5000, 1500);
    struct Case {
        const char* name;
        double start, length;
        std::int32_t code;
    };
    // The first record fills day + 1000 to day + 2500. Both refused lengths start at day + 1000
    // too, so their codes show that length is judged before overlap. The last row, 4000 to 6000,
    // meets only the edited record's own range of 5000 to 6500, which is not held against it.
    const Case cases[] = {
        {"ZeroLength", day + 1000, 0, KTPomodoro::ZeroDuration},
        {"NegativeLength", day + 1000, -5, KTPomodoro::NegativeDuration},
        {"EndsAfterNow", t0 - 60, 120, KTPomodoro::EndsAfterNow},
        {"EndsNow", t0 - 60, 60, KTPomodoro::Acceptable},
        {"OtherStartsInside", day + 900, 200, KTPomodoro::CrossesOtherPomodoro},
        {"OtherEndsInside", day + 2400, 200, KTPomodoro::CrossesOtherPomodoro},
        {"WhollyInsideTheOther", day + 1100, 100, KTPomodoro::CrossesOtherPomodoro},
        {"SameRangeAsTheOther", day + 1000, 1500, KTPomodoro::CrossesOtherPomodoro},
        {"TouchingTheOther", day + 2500, 100, KTPomodoro::Acceptable},
        {"ItsOwnRangeIsNoOverlap", day + 4000, 2000, KTPomodoro::Acceptable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edited->canSetStartTimeStamp(c.start, c.length), c.code);
    }
    // A length of 0 passes here, so the container is looked for before the length is judged.
    EXPECT_EQ(record(1000, 0)->canSetStartTimeStamp(1000, 0), KTPomodoro::Acceptable); // no container
}

TEST(KTPomodoro, AlertTextsOfTheValidationCodes) {
    FakeAlertPort alerts;
    // Six codes give four messages, in loop order: two codes show no alert, and two share the text
    // about the duration.
    for (std::int32_t code : {0, 1, 2, 3, 4, 5})
        KTPomodoro::showAlertWithError(code);
    std::vector<std::string> messages;
    for (const auto& shown : alerts.shown())
        messages.push_back(shown.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"The interval intersects one of the other intervals",
                                                  "The interval must end before the current time",
                                                  "The interval duration must be greater than zero",
                                                  "The interval duration must be greater than zero"}));
}

} // namespace
