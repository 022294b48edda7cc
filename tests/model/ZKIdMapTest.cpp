/*
 * Tests a map from string ids to values through tryEmplace, find and erase. One test fills it with
 * 5001 ids and looks for lost or overwritten values, and the other applies the same random steps
 * to a std::map and compares the two.
 */
#include "model/ZKIdMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(ZKIdMap, KeepsTheFirstValueOfEachIdThroughGrowth) {
    // Far past the first table, so that entries move while the map grows; the empty id is an id.
    std::vector<std::string> ids{""};
    for (int i = 0; i < 5000; ++i)
        ids.push_back("id-" + std::to_string(i));
    ZKIdMap<int> map;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto [value, added] = map.tryEmplace(ids[i], int(i));
        ASSERT_TRUE(added);
        ASSERT_EQ(*value, int(i));
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto [value, added] = map.tryEmplace(ids[i], -1);
        EXPECT_FALSE(added);
        EXPECT_EQ(*value, int(i)) << ids[i];
        // Writes through the returned pointer, which must refer to the value inside the map.
        // id-4999 sits at position 5000 and was stored with that number, so the lookup below finds
        // 5001.
        ++*value;
    }
    EXPECT_EQ(map.size(), ids.size());
    const ZKIdMap<int>& view = map;
    EXPECT_EQ(*view.find(""), 1);
    EXPECT_EQ(*view.find("id-4999"), 5001);
    EXPECT_EQ(view.find("id-5000"), nullptr);
    EXPECT_EQ(view.find("id-"), nullptr);
    EXPECT_EQ(ZKIdMap<int>(3).find("id-1"), nullptr) << "an empty map finds nothing";
}

TEST(ZKIdMap, ErasingKeepsEveryOtherEntryReachable) {
    // Ids share a few home slots in a small table, so erasures happen inside long and wrapping runs.
    std::vector<std::string> ids;
    for (int i = 0; i < 400; ++i)
        ids.push_back("id-" + std::to_string(i));
    const unsigned seed = 61;
    // A fixed seed makes std::mt19937 repeat the same steps on each run, so a failure can be
    // reproduced.
    std::mt19937 random(seed);
    ZKIdMap<int> map;
    std::map<std::string, int> expected;
    for (int step = 0; step < 20000; ++step) {
        const std::string& id = ids[random() % ids.size()];
        if (random() % 2) {
            // Both maps leave the value alone when the id is present, so the stored step is that
            // of the first insertion since the id was last erased.
            ASSERT_EQ(map.tryEmplace(id, step).second, expected.emplace(id, step).second) << "seed " << seed;
        } else {
            ASSERT_EQ(map.erase(id), expected.erase(id) == 1) << "seed " << seed;
        }
    }
    ASSERT_EQ(map.size(), expected.size());
    for (const auto& id : ids) {
        const auto found = expected.find(id);
        const int* value = map.find(id);
        ASSERT_EQ(value != nullptr, found != expected.end()) << id << ", seed " << seed;
        if (value) {
            EXPECT_EQ(*value, found->second) << id;
        }
    }
}

} // namespace
