#include "timer/KTPomodorosBranches.h"

#include "tests/timer/merge/ChainMergeFixture.h"

#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Branches = KTPomodorosBranches;
using State = std::int64_t;

std::string ids(const Branches::Branch& branch) {
    std::string text;
    for (const auto& pomodoro : branch)
        text += (text.empty() ? "" : " ") + pomodoro->ID();
    return text;
}

// The keys of the chains, in the order the chains are numbered.
std::vector<std::string> keys(const Branches& branches) {
    std::vector<std::string> keys;
    for (std::size_t chain = 0; chain < branches.chainsCount(); ++chain)
        keys.emplace_back(branches.keyOf(chain));
    return keys;
}

using BranchesTest = ChainMergeFixture;

TEST_F(BranchesTest, TheFirstRecordOfAListWithALinkIsFound) {
    // Listed out of start order: the list's own order decides.
    const Branches::Branch list = {record({"b", "K", 3000}), record({"hand", "", 0}), record({"a", "K", 0}),
                                   record({"c", "b", 4500})};
    const struct {
        std::optional<std::string> link;
        const char* found;
    } rows[] = {{"K", "b"}, {"b", "c"}, {"c", ""}, {"", ""}, {std::nullopt, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link.value_or("none"));
        const auto pomodoro = Branches::pomodoroInArrayWithParentId(list, row.link);
        EXPECT_EQ(pomodoro ? pomodoro->ID() : "", row.found);
    }
    EXPECT_FALSE(Branches::pomodoroInArrayWithParentId({}, "K"));
}

TEST_F(BranchesTest, ChainsFollowLinksInStartOrder) {
    // Two runs, a record made by hand, and a fork: r1 has two successors, the later one continues it.
    fill(local, {{"r1", "K", 0},
                 {"s1", "S", 1600},
                 {"r2", "r1", 1500},
                 {"hand", "", 9000},
                 {"s2", "s1", 3100},
                 {"fork", "r1", 4000}});
    const Branches branches(local);
    ASSERT_EQ(keys(branches), (std::vector<std::string>{"K", "r1", "S"}));
    EXPECT_EQ(ids(branches.branchWithKey("K")), "r1 fork");
    EXPECT_EQ(ids(branches.branchWithKey("S")), "s1 s2");
    EXPECT_EQ(ids(branches.branchWithKey("r1")), "r2");
    EXPECT_EQ(ids(branches.pomodorosBranchForParentID("r1")), "r2") << "the first record with that link";
    EXPECT_EQ(branches.branchParentIDForPomodoro(*branches.pomodoroWithID("s2")), "S");
    EXPECT_TRUE(branches.branchWithKey(std::nullopt).empty());
}

TEST_F(BranchesTest, LinksThatLoopEndTheChain) {
    // Corrupt links from another device: a and b name each other.
    fill(local, {{"a", "b", 0}, {"b", "a", 1500}});
    const Branches branches(local);
    EXPECT_EQ(ids(branches.branchWithKey("b")), "a b");
    EXPECT_EQ(ids(branches.pomodorosBranchForPomodoroWithID("b")), "b a");
    EXPECT_EQ(branches.branchParentIDForPomodoro(*branches.pomodoroWithID("a")), "b");
}

TEST_F(BranchesTest, ALaterChainWithTheSameKeyReplacesTheEarlierOneWhole) {
    fill(local, {// X, a missing link: replaced twice, by a shorter chain and then by a longer one.
                 {"a", "X", 0},
                 {"a2", "a", 100},
                 {"a3", "a2", 200},
                 {"b", "X", 300},
                 {"c", "X", 400},
                 {"c2", "c", 500},
                 // p, a record of the chain K: q starts the chain p, s replaces it, t continues p.
                 {"p", "K", 600},
                 {"q", "p", 700},
                 {"s", "p", 800},
                 {"t", "p", 900},
                 // o3: e's chain is replaced by one whose links loop back to its start.
                 {"e", "o3", 1000},
                 {"n", "o3", 1100},
                 {"o2", "n", 1200},
                 {"o3", "o2", 1300}});
    const Branches branches(local);
    EXPECT_EQ(keys(branches), (std::vector<std::string>{"X", "K", "p", "o3"}));
    for (const auto& [key, chain] : {std::pair{"X", "c c2"}, {"K", "p t"}, {"p", "s"}, {"o3", "n o2 o3"}})
        EXPECT_EQ(ids(branches.branchWithKey(key)), chain) << key;
}

// Chains taken over after records were taken out read as a fresh read of the container would.
TEST_F(BranchesTest, ChainsAfterRecordsAreTakenOutReadAsAFreshRead) {
    struct Case {
        const char* name;
        std::vector<std::string> takenOut;
    };
    const Case cases[] = {
        {"the last record with a link: the earlier successor continues", {"fork"}},
        {"the first record with a link", {"r2"}},
        {"every record with a link", {"r2", "fork"}},
        {"a chain's head: the next record starts chains", {"r1"}},
        {"one of two records with one id", {"d"}},
        {"a record of links that loop", {"b"}},
        {"records of a run that share a link", {"x1", "x3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        local.deleteAllChilds();
        // Inside a bracket, as in a merge: the repeated id stays.
        local.beginLoading();
        fill(local, {{"r1", "K", 0},
                     {"r2", "r1", 1500},
                     {"d", "r2", 3000},
                     {"fork", "r1", 4500},
                     {"d", "fork", 6000},
                     {"e", "d", 7500},
                     {"a", "b", 9000},
                     {"b", "a", 10500},
                     {"x1", "x1", 12000},
                     {"x2", "x1", 13500},
                     {"x3", "x1", 15000},
                     {"x4", "x1", 16500}});
        Branches before(local);
        std::unordered_set<const KTPomodoro*> takenOut;
        ZKTreeItemArray gone;
        for (const auto& id : c.takenOut) {
            // The first child of that id.
            for (const auto& child : local.childItems())
                if (child->ID() == id) {
                    gone.push_back(child);
                    takenOut.insert(static_cast<const KTPomodoro*>(child.get()));
                    break;
                }
        }
        local.deleteChildsArrayOfLeaves(gone);
        const Branches after(std::move(before), takenOut), fresh(local);
        local.endLoading();
        ASSERT_EQ(keys(after), keys(fresh));
        for (const auto& key : keys(fresh))
            EXPECT_EQ(ids(after.branchWithKey(key)), ids(fresh.branchWithKey(key))) << key;
        for (const char* id : {"K", "r1", "r2", "d", "fork", "a", "b", "x1", "gone"}) {
            EXPECT_EQ(ids(after.pomodorosBranchForParentID(id)), ids(fresh.pomodorosBranchForParentID(id)))
                << id;
            EXPECT_EQ(ids(after.pomodorosBranchForPomodoroWithID(id)),
                      ids(fresh.pomodorosBranchForPomodoroWithID(id)))
                << id;
        }
    }
}

// The same against generated hostile containers: few ids and links, so ids repeat, links name
// links, chains loop and fork; starts tie, some are impossible, and children are out of start
// order. The records compared are the very objects, not their ids.
TEST_F(BranchesTest, ChainsTakenOverMatchAFreshReadOfGeneratedContainers) {
    const char* const names[] = {"", "a", "b", "c", "d", "K"};
    auto same = [](const Branches::Branch& a, const Branches::Branch& b) { return a == b; };
    std::mt19937 random(61);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        local.deleteAllChilds();
        local.beginLoading();
        const int count = 1 + int(random() % 12);
        for (int i = 0; i < count; ++i) {
            auto pomodoro = record({names[random() % 6], names[random() % 6], 100.0 * double(random() % 5)});
            if (random() % 8 == 0) pomodoro->setCommonTimeInterval(-1); // no possible times
            local.addChild(pomodoro);
        }
        Branches before(local);
        std::unordered_set<const KTPomodoro*> takenOut;
        ZKTreeItemArray gone;
        for (const auto& child : local.childItems())
            if (random() % 3 == 0) {
                gone.push_back(child);
                takenOut.insert(static_cast<const KTPomodoro*>(child.get()));
            }
        local.deleteChildsArrayOfLeaves(gone);
        const Branches after(std::move(before), takenOut), fresh(local);
        local.endLoading();
        ASSERT_EQ(keys(after), keys(fresh));
        for (const auto& key : keys(fresh))
            EXPECT_PRED2(same, after.branchWithKey(key), fresh.branchWithKey(key)) << key;
        for (const char* name : names) {
            EXPECT_PRED2(same, after.pomodorosBranchForParentID(name), fresh.pomodorosBranchForParentID(name))
                << name;
            EXPECT_PRED2(same, after.pomodorosBranchForPomodoroWithID(name),
                         fresh.pomodorosBranchForPomodoroWithID(name))
                << name;
            EXPECT_EQ(after.pomodoroWithID(name), fresh.pomodoroWithID(name)) << name;
        }
    }
}

// The base ran an interval; the local side may only have let it run on.
struct UserAction : ChainMergeFixture {
    void SetUp() override {
        fill(base, {{"r1", "K", 0}});
        setTimer(base, ZKTimerState::Running, 1, 1500, "r1");
    }
    bool changed() const { return Branches(local).hasUserActionAfterBaseVersion(base); }
};

TEST_F(UserAction, AnUninterruptedAutomaticRunIsNone) {
    fill(local, {{"r1", "K", 0}, {"r2", "r1", 1500}, {"r3", "r2", 3000}});
    setTimer(local, ZKTimerState::Running, 3, 4500, "r3");
    EXPECT_FALSE(changed());
}

TEST_F(UserAction, TheSameStateIsNone) {
    fill(local, {{"r1", "K", 0}});
    setTimer(local, ZKTimerState::Running, 1, 1500, "r1");
    EXPECT_FALSE(changed());
}

TEST_F(UserAction, SkipsGapsDeletionsAndAStoppedTimerAre) {
    struct Case {
        const char* name;
        std::initializer_list<Rec> records;
        State timerState;
        double timerStart;
    };
    const Case cases[] = {
        {"last record skipped",
         {{"r1", "K", 0}, {"r2", "r1", 1500}, {"r3", "r2", 3000, 'w', 1500, 3100}},
         ZKTimerState::Idle,
         0},
        {"a gap of one second", {{"r1", "K", 0}, {"r2", "r1", 1501}}, ZKTimerState::Running, 3001},
        {"timer not at the run's end", {{"r1", "K", 0}, {"r2", "r1", 1500}}, ZKTimerState::Running, 3100},
        {"timer paused", {{"r1", "K", 0}, {"r2", "r1", 1500}}, ZKTimerState::Paused, 3000},
        {"record deleted", {}, ZKTimerState::Running, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        local.deleteAllChilds();
        fill(local, c.records);
        setTimer(local, c.timerState, 2, c.timerStart, "r2");
        EXPECT_TRUE(changed());
    }
}

TEST_F(UserAction, ARunStoppedAtTheDailyGoalIsNone) {
    localList->settings->setPomodorosPerDay(2);
    fill(local, {{"r1", "K", 0}, {"r2", "r1", 1500}});
    setTimer(local, ZKTimerState::Idle, 2, 0, "fresh");
    EXPECT_FALSE(changed());
}

} // namespace
