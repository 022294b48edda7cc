#include "ChainMergeFixture.h"
#include "LogCapture.h"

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

} // namespace
