#include "tests/support/LogCapture.h"
#include "tests/timer/merge/ChainMergeFixture.h"

#include <algorithm>

namespace {

using ContainerSubtreeMerge = ChainMergeFixture;

// The whole path the sync engine takes: the subtree merge reaches the container's own merge, then
// rebuilds the records from the merged child-id list, sorted, without overlaps.
TEST_F(ContainerSubtreeMerge, RecordsCutForOverlappingAfterTheMergeAreLogged) {
    fillAll({{"r1", "K", 0}});
    fill(local, {{"a2", "r1", 1500}, {"a3", "a2", 3000}});
    fill(version, {{"b2", "r1", 1500, 'w', 1500, 1600}});
    LogCapture log;
    ASSERT_TRUE(localList->configureTreeItemWithVersionUsingBase(*versionList, baseList.get(),
                                                                 ZKTreeItem::mergeOption()));
    EXPECT_EQ(children(local), "r1 b2 a3");
    EXPECT_NE(local.childWithId("b2"), version.childWithId("b2"));
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const auto& line) {
        return line.find("a2") != std::string::npos;
    })) << "the local record that met the other device's skip";
}

TEST_F(ContainerSubtreeMerge, ASyncedRecordOfAbsurdTimesOverlapsNoLocalRecord) {
    // Regression: one synced record 1e12 s long, or skipped at 1e15, overlapped every later record,
    // and the rebuild after the merge cut all the later local records.
    const Rec damaged[] = {{"d", "r1", 600, 'W', 1e12}, {"d", "r1", 600, 'w', 1500, 1e15 - t0}};
    for (const Rec& bad : damaged) {
        SCOPED_TRACE(bad.kind);
        for (auto* container : {&base, &version, &local})
            container->deleteAllChilds();
        fillAll({{"r1", "K", 0}});
        fill(local, {{"a2", "r1", 1500}, {"a3", "a2", 3000}});
        fill(version, {bad});
        ASSERT_TRUE(localList->configureTreeItemWithVersionUsingBase(*versionList, baseList.get(),
                                                                     ZKTreeItem::mergeOption()));
        EXPECT_EQ(children(local), "d r1 a2 a3");
    }
}

} // namespace

namespace {

// Both devices recorded after the clock went back, below a record dated later ("f0"). The merge
// once named the later of the two new records as the record made last even where it dropped that
// record (its chain lost, or the rebuild cut it for overlapping the other): the next round then
// followed "f0", the record dated latest, as if the clock had never gone back.
struct BothRecorded {
    const char* name;
    Rec mine, theirs;
    const char* kept; // the record the merged container follows
};

void PrintTo(const BothRecorded& c, std::ostream* os) {
    *os << c.name;
}

class LastRecordAfterTheMerge : public ChainMergeFixture,
                                public ::testing::WithParamInterface<std::tuple<BothRecorded, bool>> {};

TEST_P(LastRecordAfterTheMerge, NamesARecordTheMergeKept) {
    const auto& [c, mergedThere] = GetParam();
    for (auto* container : {&base, &version, &local}) {
        fill(*container, {{"f0", "K", 5000}});
        container->setLastRecordedPomodoroID("f0");
    }
    // Merged on either device: the result must not depend on which one merges.
    auto& mine = mergedThere ? version : local;
    auto& theirs = mergedThere ? local : version;
    fill(mine, {c.mine});
    mine.setLastRecordedPomodoroID(c.mine.id);
    fill(theirs, {c.theirs});
    theirs.setLastRecordedPomodoroID(c.theirs.id);
    ASSERT_TRUE(localList->configureTreeItemWithVersionUsingBase(*versionList, baseList.get(),
                                                                 ZKTreeItem::mergeOption()));
    const auto merged = localList->container();
    ASSERT_TRUE(merged->childWithId(c.kept));
    EXPECT_EQ(merged->lastRecordedPomodoroID(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    , LastRecordAfterTheMerge,
    ::testing::Combine(
        ::testing::Values(
            // One chain: the chain decision drops the later record.
            BothRecorded{"OneChain", {"a1", "T", 1100, 'B', 300}, {"b1", "T", 1000, 'B', 300}, "b1"},
            // Chains of their own: the rebuild cuts the later of two overlapping records.
            BothRecorded{"OwnChains", {"a1", "A", 1000, 'B', 300}, {"b1", "B", 1100, 'B', 300}, "a1"}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "MergedThere" : "MergedHere");
    });

} // namespace

namespace {

using LastRecordThroughAMerge = ChainMergeFixture;

// A merge takes records out and adds them back; the record made last that it keeps stays the last
// record, as a deletion by the user would not leave it.
TEST_F(LastRecordThroughAMerge, RecordTakenOutAndAddedBackStaysTheLastRecord) {
    for (auto* container : {&base, &version, &local}) {
        fill(*container, {{"f0", "K", 5000}});
        container->setLastRecordedPomodoroID("f0");
    }
    fill(local, {{"a1", "T", 2000, 'B', 300}});
    local.setLastRecordedPomodoroID("a1");
    fill(version, {{"b1", "T", 1000, 'B', 300}});
    ASSERT_TRUE(localList->configureTreeItemWithVersionUsingBase(*versionList, baseList.get(),
                                                                 ZKTreeItem::mergeOption()));
    const auto merged = localList->container();
    EXPECT_EQ(children(*merged), "b1 a1 f0");
    EXPECT_EQ(merged->lastRecordedPomodoroID(), "a1");
}

} // namespace
