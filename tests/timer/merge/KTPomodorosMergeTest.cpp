#include "timer/KTPomodorosMerge.h"

#include "model/ZKTreeItemDictionary.h"
#include "tests/support/LogCapture.h"
#include "tests/timer/merge/ChainMergeFixture.h"

#include <algorithm>

namespace {

using Option = KTBranchMergeOption;
using Merge = KTPomodorosMerge;
using ChainMerge = ChainMergeFixture;

bool logged(const LogCapture& log, const std::string& text) {
    return std::any_of(log.lines.begin(), log.lines.end(),
                       [&](const auto& line) { return line.find(text) != std::string::npos; });
}

TEST_F(ChainMerge, TheOtherDeviceDeletedARecordThatThisDeviceContinued) {
    fillAll({{"r1", "K", 0}, {"r2", "r1", 1500}, {"r3", "r2", 3000}, {"r4", "r3", 4500}});
    version.deleteItemWithID("r2");
    fill(local, {{"n1", "K2", 10000}});
    ASSERT_TRUE(merge());
    EXPECT_EQ(children(local), "r1 n1") << "the record and what continued it here are gone";
    EXPECT_EQ(children(base), "r1");
    // The other device still holds r3 and r4 as a chain of their own: they come back.
    EXPECT_EQ(childIds(local), "r1 n1 r3 r4");
}

TEST_F(ChainMerge, ASkipOnlyOnTheOtherDeviceWinsAndTheLocalChainIsDetached) {
    fillAll({{"r1", "K", 0}});
    fill(local, {{"a2", "r1", 1500}, {"a3", "a2", 3000}});
    fill(version, {{"b2", "r1", 1500, 'w', 1500, 1600}});
    const ZKTreeItemPtr a2 = local.childWithId("a2"), a3 = local.childWithId("a3");
    ASSERT_TRUE(merge());
    EXPECT_EQ(children(local), "");
    // The detached records come back where they overlap no present record, each the head of a
    // chain of its own; a2, which meets the skipped record at the same start, goes when the
    // records are rebuilt.
    EXPECT_EQ(childIds(local), "r1 b2 a2 a3");
    EXPECT_NE(a2->valueForKey("parentPomodoroID"), Value("r1"));
    EXPECT_NE(a3->valueForKey("parentPomodoroID"), Value("a2"));
    EXPECT_EQ(version.childWithId("b2")->valueForKey("parentPomodoroID"), Value("r1"));
}

TEST_F(ChainMerge, ASkipOnlyHereWinsAndTheOtherChainIsNotLostWithoutATrace) {
    fillAll({{"r1", "K", 0}});
    fill(local, {{"a2", "r1", 1500, 'w', 1500, 1600}});
    fill(version, {{"b2", "r1", 1500}, {"b3", "b2", 3000}});
    LogCapture log;
    ASSERT_TRUE(merge());
    EXPECT_EQ(children(local), "r1 a2");
    EXPECT_EQ(children(version), "");
    // b3 overlaps nothing here and comes back; b2 meets the local skip and is dropped, logged.
    EXPECT_EQ(childIds(local), "r1 a2 b3");
    EXPECT_TRUE(logged(log, "b2 is not added back")) << ::testing::PrintToString(log.lines);
}

TEST_F(ChainMerge, IdleTimersOnDifferentRoundsFollowTheOneThatMoved) {
    setTimer(base, ZKTimerState::Idle, 3, 0, "T");
    setTimer(local, ZKTimerState::Idle, 3, 0, "T");
    setTimer(version, ZKTimerState::Idle, 4, 0, "T");
    fill(local, {{"l1", "L", 0}});
    fill(version, {{"v1", "V", 3000}});
    ASSERT_TRUE(merge());
    EXPECT_EQ(local.timer()->roundIndex(), 4);
    EXPECT_EQ(childIds(local), "l1 v1");
}

TEST_F(ChainMerge, ARunningLocalTimerWinsOverAnIdleOneOnTheSameChain) {
    setTimer(base, ZKTimerState::Idle, 0, 0, "T");
    setTimer(local, ZKTimerState::Running, 2, 6000, "T2");
    setTimer(version, ZKTimerState::Idle, 2, 0, "T2");
    fill(version, {{"v1", "V", 3000}});
    ASSERT_TRUE(merge());
    EXPECT_EQ(local.timer()->completionState(), ZKTimerState::Running);
    EXPECT_EQ(local.timer()->startTimeStamp(), t0 + 6000);
    EXPECT_TRUE(version.timer()->isEqual(*local.timer())) << "the version's timer took the local values";
}

TEST_F(ChainMerge, OnlyAutomaticProgressOnTheOtherDeviceChangesNothing) {
    fillAll({{"r1", "K", 0}});
    setTimer(base, ZKTimerState::Running, 1, 1500, "r1");
    fill(version, {{"r2", "r1", 1500}});
    setTimer(version, ZKTimerState::Running, 2, 3000, "r2");
    fill(local, {{"hand", "", 8000}});
    setTimer(local, ZKTimerState::Running, 1, 1500, "r1");
    ASSERT_TRUE(merge());
    EXPECT_EQ(children(local), "r1 hand");
    EXPECT_EQ(local.timer()->startTimeStamp(), t0 + 1500);
}

TEST_F(ChainMerge, WithoutLocalUserActionTheLocalContainerTakesTheVersion) {
    fillAll({{"r1", "K", 0}});
    fill(version, {{"hand", "", 8000}});
    setTimer(version, ZKTimerState::Paused, 1, 9000, "P");
    ASSERT_TRUE(merge());
    EXPECT_EQ(children(local), "r1 hand");
    EXPECT_EQ(childIds(local), "r1 hand");
    EXPECT_EQ(local.timer()->completionState(), ZKTimerState::Paused);
}

TEST(BranchDecision, FirstDifferenceDecides) {
    auto rec = [](const Rec& r) { return ChainMergeFixture::record(r); };
    const auto parent = rec({"p", "K", 0});
    struct Case {
        const char* name;
        Rec local, version;
        Option expected;
    };
    const Case cases[] = {
        {"only the version skipped",
         {"a", "p", 1500},
         {"b", "p", 1500, 'w', 1500, 1600},
         Option::TakeVersion},
        {"only here skipped", {"a", "p", 1500, 'w', 1500, 1600}, {"b", "p", 1500}, Option::KeepLocal},
        {"the earlier skip wins",
         {"a", "p", 1500, 'w', 1500, 1700},
         {"b", "p", 1500, 'w', 1500, 1600},
         Option::TakeVersion},
        {"a gap of 5 s here", {"a", "p", 1505}, {"b", "p", 1500}, Option::KeepLocal},
        {"a gap of 5 s there", {"a", "p", 1500}, {"b", "p", 1495}, Option::TakeVersion},
        {"a gap of 2 s decides nothing", {"a", "p", 1502}, {"b", "p", 1500}, Option::Undecided},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Merge::mergeOptionForSelfBranch({rec(c.local)}, {rec(c.version)}, parent), c.expected);
    }
    // Without a parent only skips decide; equal records before the difference are passed over.
    EXPECT_EQ(Merge::mergeOptionForSelfBranch({parent, rec({"a", "p", 1505})},
                                              {parent, rec({"b", "p", 1500})}, nullptr),
              Option::Undecided);
    EXPECT_EQ(Merge::mergeOptionForSelfBranch({}, {}, nullptr), Option::Undecided);
}

// Were skip times kept in memory only, every record of the other device's copy would read a skip
// time of 0: two skipped chains would no longer be told apart by the earlier skip, and a chain
// skipped here in this session would always count as skipped later than the other device's.
TEST(BranchDecision, TheEarlierSkipWinsBetweenRecordsReadFromTheStoredForm) {
    auto stored = [](const Rec& r) {
        return ZKTreeItemDictionary::itemOfClassWithDictionary<KTPomodoro>(
            Value(ZKTreeItemDictionary::toDictionary(*ChainMergeFixture::record(r))));
    };
    const auto parent = ChainMergeFixture::record({"p", "K", 0});
    const struct {
        double localSkip, versionSkip;
        Option expected;
    } rows[] = {{1600, 1700, Option::KeepLocal}, {1700, 1600, Option::TakeVersion}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.localSkip << " against " << row.versionSkip);
        const auto version = stored({"b", "p", 1500, 'w', 1500, row.versionSkip});
        ASSERT_TRUE(version);
        EXPECT_EQ(Merge::mergeOptionForSelfBranch({stored({"a", "p", 1500, 'w', 1500, row.localSkip})},
                                                  {version}, parent),
                  row.expected);
        EXPECT_EQ(
            Merge::mergeOptionForSelfBranch(
                {ChainMergeFixture::record({"a", "p", 1500, 'w', 1500, row.localSkip})}, {version}, parent),
            row.expected)
            << "a record still in memory";
    }
}

TEST(TimerDecision, TheLaterRunWins) {
    auto timer = [](std::int64_t state, double start, double pause, const char* link) {
        auto t = ZKTreeItem::create<KTPomodoroTimer>();
        t->setCompletionState(state);
        t->setStartTimeStamp(start);
        t->setPauseTimeStamp(pause);
        t->setParentPomodoroID(std::string(link));
        return t;
    };
    FakeScheduler clock(10'000);
    EXPECT_EQ(Merge::mergeOptionForLocalTimer(*timer(ZKTimerState::Running, 100, 0, "x"),
                                              *timer(ZKTimerState::Running, 200, 0, "x")),
              Option::TakeVersion);
    // Paused at 500 after starting at 400: resumed now it would start at 9900, after 200.
    EXPECT_EQ(Merge::mergeOptionForLocalTimer(*timer(ZKTimerState::Paused, 400, 500, "x"),
                                              *timer(ZKTimerState::Running, 200, 0, "x")),
              Option::KeepLocal);
    EXPECT_EQ(Merge::mergeOptionForLocalTimer(*timer(ZKTimerState::Running, 100, 0, "x"),
                                              *timer(ZKTimerState::Running, 100, 0, "y")),
              Option::Undecided);
    EXPECT_EQ(Merge::mergeOptionForLocalTimer(*timer(ZKTimerState::Idle, 0, 0, "x"),
                                              *timer(ZKTimerState::Running, 100, 0, "x")),
              Option::KeepLocal);

    auto skipped = ChainMergeFixture::record({"s", "x", 0, 'w', 1500, 100});
    auto done = ChainMergeFixture::record({"d", "x", 0});
    EXPECT_EQ(Merge::mergeOptionForTimer(*timer(ZKTimerState::Running, 0, 0, "x"), *skipped),
              Option::KeepLocal);
    EXPECT_EQ(Merge::mergeOptionForTimer(*timer(ZKTimerState::Idle, 0, 0, "x"), *done), Option::TakeVersion);
    EXPECT_EQ(
        Merge::mergeOptionForTimer(*timer(ZKTimerState::Running, done->startTimeStamp(), 0, "x"), *done),
        Option::Undecided);
}

TEST(TimerDecision, LastVersionOfARecordAgainstATimerTable) {
    struct Case {
        const char* name;
        char kind;           // W completed, w skipped
        double resume;       // the record's resume stamp
        std::int64_t state;  // the timer's
        double pause;        // the timer's pause stamp
        bool expected;
    };
    const Case cases[] = {
        {"a skipped record, whatever the timer", 'w', 0, ZKTimerState::Paused, 500, true},
        {"a running timer", 'W', 0, ZKTimerState::Running, 500, true},
        {"paused before the record resumed", 'W', 600, ZKTimerState::Paused, 500, true},
        {"paused as the record resumed", 'W', 500, ZKTimerState::Paused, 500, true},
        {"paused after the record resumed", 'W', 400, ZKTimerState::Paused, 500, false},
        {"a record never resumed (stamp below 10)", 'W', 9, ZKTimerState::Paused, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = ChainMergeFixture::record({"r", "x", 0, c.kind, 1500, 100});
        record->setResumeTimeStamp(c.resume);
        auto timer = ZKTreeItem::create<KTPomodoroTimer>();
        timer->setCompletionState(c.state);
        timer->setPauseTimeStamp(c.pause);
        EXPECT_EQ(Merge::isPomodoroLastVersionWithTimer(*record, *timer), c.expected);
    }
}

// The record made last is stored beside the records; a merge once had no say in it, so a record
// both devices made kept whichever side the conflict rule favoured, not the later one.
TEST_F(ChainMerge, TheRecordMadeLastSurvivesTheMerge) {
    struct Case {
        const char* name;
        Rec localRecord, versionRecord;
        bool versionRecorded;
        const char* expected;
    };
    const Case cases[] = {
        // The other device deleted r1 only: the key that moved here after the clock went back stays.
        {"OnlyThisDeviceRecordedAfterTheClockWentBack", {"l2", "L", -7200}, {}, false, "l2"},
        {"BothRecordedTheOtherLater", {"l2", "L", 3000}, {"v2", "V", 6000}, true, "v2"},
        {"BothRecordedThisDeviceLater", {"l2", "L", 6000}, {"v2", "V", 3000}, true, "l2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto* container : {&base, &version, &local}) {
            container->deleteAllChilds();
            fill(*container, {{"r0", "K", -3000}, {"r1", "r0", -1500}});
            container->setLastRecordedPomodoroID("r1");
        }
        fill(local, {c.localRecord});
        local.setLastRecordedPomodoroID(c.localRecord.id);
        if (c.versionRecorded) {
            fill(version, {c.versionRecord});
            version.setLastRecordedPomodoroID(c.versionRecord.id);
        } else {
            version.deleteItemWithID("r0");
        }
        ASSERT_TRUE(merge());
        EXPECT_EQ(local.lastRecordedPomodoroID(), c.expected);
    }
}

// Records in memory can repeat an id. The tree's merge numbers the items by id; the record met first
// under a repeated id was let go by the chain merge while the numbering still read its id. The
// local repetition now gets a fresh id before the numbering, and stays.
TEST_F(ChainMerge, RecordsRepeatingAnIdMergeAsPartOfTheTree) {
    auto load = [](KTPomodorosContainer& container, std::initializer_list<Rec> records) {
        ZKTreeItemArray items;
        for (const Rec& r : records)
            items.push_back(record(r));
        container.beginLoading(); // the repetition keeps its id
        container.setChildItems(items);
        container.endLoading();
        container.configureChildsIdsArray();
    };
    for (auto* container : {&base, &local})
        load(*container,
             {{"h0", "K", 0}, {"h1", "h0", 600, 'B', 300}, {"h2", "h1", 0}, {"h2", "h2", 1500, 'B', 300}});
    load(
        version,
        {{"h0", "K", 0, 'w'}, {"h1", "h0", 600, 'B', 300}, {"h2", "h2", 1500, 'b', 300}, {"n0", "h2", 1805}});
    setTimer(base, ZKTimerState::Running, 1, 1830, "h2");
    setTimer(version, ZKTimerState::Paused, 2, 3335, "n0");
    setTimer(local, ZKTimerState::Paused, 2, 3335, "n0");
    ASSERT_TRUE(
        local.configureTreeItemWithVersionUsingBase(version, &base, ZKTreeItemMergeOption::KeepLocal));
    const std::string ids = childIds(local);
    EXPECT_EQ(ids.substr(0, ids.rfind(' ')), "h0 h1 n0 h2");
    EXPECT_EQ(ids.size() - ids.rfind(' ') - 1, 36u) << ids;
}

} // namespace
