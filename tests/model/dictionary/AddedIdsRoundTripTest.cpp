#include "model/ZKTreeItemPlistFile.h"

#include "tests/model/support/TestItems.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace ZKTreeItemPlistFile;

namespace {

// The number of items of the tree with each shape name, as "x:1,y:2" in tree order.
std::string idCount(const ZKTreeItem& root) {
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& item : root.allElementsArrayWithRoot(true)) {
        const std::string name = item->ID().size() == 36 ? "*" : item->ID();
        auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == name; });
        if (at == counts.end())
            counts.emplace_back(name, 1);
        else
            ++at->second;
    }
    std::string text;
    for (const auto& [name, count] : counts)
        text += (text.empty() ? "" : ",") + name + ":" + std::to_string(count);
    return text;
}

} // namespace

// An add kept an id that the tree held elsewhere (r(c(x)) plus b(x)): reading the file back renamed
// b's "x", the merge's own renewal renamed the local one too, and b ended with two records where it
// had one. Now the added item takes a fresh id at once: the file reads back as written, and a merge
// of two such reads against the file before the add keeps every record once.
TEST(AddedIdsRoundTrip, AFileWrittenAfterAnAddReadsBackAndMergesUnchangedTable) {
    struct Case {
        const char* name;
        const char* stored;
        const char* into;
        const char* added;
        const char* expected; // fresh ids as "*"
    };
    const std::vector<Case> cases = {
        {"a record repeats a cousin's", "r(c(x))", "r", "b(x)", "r(c(x),b(*))"},
        {"a group repeats a record's id", "r(c(x),d(q))", "d", "x(y)", "r(c(x),d(q,*(y)))"},
        {"records that repeat nothing", "r(c(x))", "r", "b(y,z)", "r(c(x),b(y,z))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        ASSERT_FALSE(saveToFile(*tree(c.stored), "before", home.path()));
        auto local = itemWithFileName<RecordItem>("before", home.path());
        ASSERT_TRUE(local);
        auto into = local->ID() == c.into ? local : local->childWithId(c.into, true);
        ASSERT_TRUE(into->addChild(tree(c.added)));
        EXPECT_EQ(maskedFreshIds(*local), c.expected);
        const std::string counts = idCount(*local);
        ASSERT_FALSE(saveToFile(*local, "after", home.path()));

        auto readBack = itemWithFileName<RecordItem>("after", home.path());
        ASSERT_TRUE(readBack);
        EXPECT_TRUE(readBack->isEqual(*local)) << "nothing renamed on reading";
        auto version = itemWithFileName<RecordItem>("after", home.path());
        auto base = itemWithFileName<RecordItem>("before", home.path());
        ASSERT_TRUE(readBack->configureTreeItemWithVersionUsingBase(*version, base.get(),
                                                                    ZKTreeItem::mergeOption()));
        EXPECT_EQ(idCount(*readBack), counts);
        EXPECT_TRUE(readBack->isEqual(*local));
    }
}
