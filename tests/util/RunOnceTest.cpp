/*
 * Checks helpers that run a block once, at every nth call, at the third call or once per session,
 * with their flags and counters kept in UserDefaults. Each test gets its own defaults file in a
 * temporary folder, and several tests open that file again to see what a later launch would find.
 * The session tests add a fake clock: incrementSessionNumber() stores a number and a start date,
 * which the number, duration and once-per-session helpers then depend on.
 */
#include "util/RunOnce.h"

#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

class RunOnceTest : public ::testing::Test {
  protected:
    std::string path() const { return folder.path() + "/defaults.plist"; }
    // What another launch would read from the file.
    std::unique_ptr<UserDefaults> reopened() const { return std::make_unique<UserDefaults>(path()); }

    // Members are initialised in this order. The folder must exist before defaults calls path(),
    // and it is destroyed after defaults.
    TemporaryFolder folder;
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(path());
    int runs = 0, elseRuns = 0;
    OnceBlock block = [this] { ++runs; };
    OnceBlock elseBlock = [this] { ++elseRuns; };
};

TEST_F(RunOnceTest, RunsOnceThenTheElseBlock) {
    // The first call runs the block, the second runs the else block, and the third uses the
    // overload without an else block and does nothing.
    completeBlockOnce(block, elseBlock, "FixMigrationBug_1_0_to_1_6", *defaults);
    completeBlockOnce(block, elseBlock, "FixMigrationBug_1_0_to_1_6", *defaults);
    completeBlockOnce(block, "FixMigrationBug_1_0_to_1_6", *defaults);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(elseRuns, 1);
    EXPECT_TRUE(reopened()->boolForKey("FixMigrationBug_1_0_to_1_6"));
}

// The flag has to be stored before the block starts, so a repair that fails is not tried again.
TEST_F(RunOnceTest, StaysDoneWhenTheBlockThrows) {
    EXPECT_THROW(completeBlockOnce([] { throw std::runtime_error("repair failed"); }, "repair", *defaults),
                 std::runtime_error);
    completeBlockOnce(block, "repair", *reopened());
    EXPECT_EQ(runs, 0);
}

TEST_F(RunOnceTest, StaysDoneWhenTheProcessDiesInsideTheBlock) {
    // The child process shares this fixture's folder (fork-style death test).
    EXPECT_EXIT(completeBlockOnce([] { std::_Exit(7); }, "repair", *defaults), ::testing::ExitedWithCode(7),
                "");
    // The child changed its own copy of memory, not this process's defaults object, so the file
    // must be read anew.
    completeBlockOnce(block, "repair", *reopened());
    EXPECT_EQ(runs, 0);
}

TEST_F(RunOnceTest, PerformOnceIgnoresMissingBlockOrKey) {
    performOnce(nullptr, "key", *defaults);
    performOnce(block, "", *defaults);
    // The call without a block must leave the flag unset, or the valid call below would be
    // skipped.
    EXPECT_FALSE(defaults->boolForKey("key"));
    performOnce(block, "key", *defaults);
    performOnce(block, "key", *defaults);
    EXPECT_EQ(runs, 1);
}

TEST_F(RunOnceTest, StoredValueOfAnotherKindCountsAsAbsent) {
    // The text "YES" is not converted to true, and an array read as a counter is 0. Both are
    // replaced by values of the right kind.
    defaults->setObjectForKey(Value("YES"), "flag");
    defaults->setObjectForKey(Value(Value::Array{Value(4)}), "counter");
    completeBlockOnce(block, "flag", *defaults);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(defaults->boolForKey("flag"));
    completeBlockAfterEachNIteration(block, elseBlock, 3, "counter", *defaults); // count 0: else
    EXPECT_EQ(elseRuns, 1);
    EXPECT_EQ(defaults->integerForKey("counter"), 1);
}

// The count before the call decides. Counts 0 to 6 with n = 3 run the block at 3 and 6; 0 is a
// multiple too but goes to the else block. With n = 1 the counts 0, 1 and 2 give two runs.
TEST_F(RunOnceTest, EveryNthIterationAfterTheFirst) {
    std::string calls;
    for (int i = 0; i < 7; ++i)
        completeBlockAfterEachNIteration([&] { calls += 'B'; }, [&] { calls += 'e'; }, 3, "every3",
                                         *defaults);
    EXPECT_EQ(calls, "eeeBeeB");
    for (int i = 0; i < 3; ++i)
        completeBlockAfterEachNIteration(block, 1, "every1", *defaults);
    EXPECT_EQ(runs, 2);
}

// A remainder by 0 is undefined in C++, so such an n must be caught before dividing. Two values
// with three calls each make six else runs.
TEST_F(RunOnceTest, EveryNWithNBelowOneOnlyRunsTheElseBlock) {
    for (std::int64_t n : {0, -2})
        for (int i = 0; i < 3; ++i)
            completeBlockAfterEachNIteration(block, elseBlock, n, "never", *defaults);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(elseRuns, 6);
}

// Adding 1 to the largest signed value is undefined, so both helpers must leave the counter where
// it is.
TEST_F(RunOnceTest, CountersAtTheTopOfTheRangeDoNotOverflow) {
    const auto top = std::numeric_limits<std::int64_t>::max();
    defaults->setIntegerForKey(top, "counter");
    completeBlockAfterEachNIteration(block, elseBlock, 7, "counter", *defaults);
    performAtThirdCall(block, "counter", *defaults);
    EXPECT_EQ(defaults->integerForKey("counter"), top);
}

// The counter goes on past 3, reaching 5 here, so the block does not get another turn.
TEST_F(RunOnceTest, OnlyTheThirdCallRuns) {
    std::string calls;
    for (int i = 1; i <= 5; ++i) {
        const int before = runs;
        performAtThirdCall(block, "third", *defaults);
        calls += runs > before ? 'R' : '-';
    }
    EXPECT_EQ(calls, "--R--");
    EXPECT_EQ(reopened()->integerForKey("third"), 5);
}

class SessionTest : public RunOnceTest {
  protected:
    // Session start dates and durations are measured on this clock, which moves only when a test
    // advances it.
    FakeScheduler clock{1'700'000'000};
};

TEST_F(SessionTest, FirstLaunchIsNumberOneAndLaterLaunchesCountOn) {
    EXPECT_EQ(currentSessionNumber(*defaults), 0);
    EXPECT_EQ(currentSessionDuration(*defaults), std::nullopt);
    // A session left by an earlier launch: its number rises from 4 to 5 and its start date is
    // replaced, while entries the helper does not know survive.
    defaults->setObjectForKey(
        Value(
            Value::Dictionary{{"Number", Value(4)}, {"StartDate", Value::date(1)}, {"Other", Value("kept")}}),
        "SessionInfo");
    incrementSessionNumber(*defaults);
    const Value info = defaults->objectForKey("SessionInfo");
    EXPECT_EQ(info["Number"], Value(5));
    EXPECT_EQ(info["StartDate"], Value::date(1'700'000'000));
    EXPECT_EQ(info["Other"], Value("kept"));
    clock.advance(90);
    EXPECT_EQ(currentSessionDuration(*defaults), 90.0);
    EXPECT_EQ(reopened()->objectForKey("SessionInfo"), info);
}

// Both entries must be present and of the right kind. One bad entry discards the whole record, so
// even a valid 4 is not continued, and the text "4" is not read as a number.
TEST_F(SessionTest, InvalidSessionInfoStartsAgainAtOne) {
    const Value invalid[] = {
        Value("not a dictionary"),
        Value(Value::Dictionary{{"Number", Value(4)}}),
        Value(Value::Dictionary{{"Number", Value("4")}, {"StartDate", Value::date(1)}}),
        Value(Value::Dictionary{{"Number", Value(4)}, {"StartDate", Value("yesterday")}}),
    };
    for (const Value& value : invalid) {
        SCOPED_TRACE(value.debugDescription());
        defaults->setObjectForKey(value, "SessionInfo");
        EXPECT_EQ(currentSessionNumber(*defaults), 0);
        EXPECT_EQ(currentSessionDuration(*defaults), std::nullopt);
        incrementSessionNumber(*defaults);
        EXPECT_EQ(defaults->objectForKey("SessionInfo"),
                  Value(Value::Dictionary{{"Number", Value(1)}, {"StartDate", Value::date(1'700'000'000)}}));
    }
}

TEST_F(SessionTest, PerSessionBlockRunsOncePerLaunch) {
    incrementSessionNumber(*defaults);
    performOncePerSession(block, "perSession", *defaults);
    performOncePerSession(block, "perSession", *defaults);
    EXPECT_EQ(runs, 1);
    // A new session number makes the same key eligible again. The later call with an empty key is
    // ignored, so the total stays at 2.
    incrementSessionNumber(*defaults);
    performOncePerSession(block, "perSession", *defaults);
    performOncePerSession(block, "", *defaults);
    EXPECT_EQ(runs, 2);
}

} // namespace
