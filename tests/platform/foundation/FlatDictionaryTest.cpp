/*
 * Checks a dictionary that keeps its entries in key order, largely against the behaviour of
 * std::map. Contents are mostly compared as one rendered text, which shows keys, values and order
 * together. The tests go from random changes to repeated keys, lookups by string_view, a large
 * fill and an insertion whose value already lives in the dictionary.
 */
#include "platform/foundation/FlatDictionary.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

using Dictionary = FlatDictionary<int>;

// Entries appear in iteration order, so a wrong order shows up as a different text. The overload
// for std::map has to keep the same format, because the two texts are compared directly.
std::string rendered(const Dictionary& dictionary) {
    std::string out;
    for (const auto& [key, value] : dictionary)
        out += (out.empty() ? "" : ",") + key + ":" + std::to_string(value);
    return out;
}

std::string rendered(const std::map<std::string, int, std::less<>>& map) {
    std::string out;
    for (const auto& [key, value] : map)
        out += (out.empty() ? "" : ",") + key + ":" + std::to_string(value);
    return out;
}

} // namespace

// Random inserts, assignments and erasures, checked step by step against std::map.
TEST(FlatDictionary, AnswersAsStdMapDoesUnderRandomChanges) {
    // A fixed seed makes a failing step repeatable. There are just 41 possible keys, so over 3000
    // steps both present and absent keys come up often.
    const unsigned seed = 7;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto key = [&] { return "k" + std::to_string(std::uniform_int_distribution<int>(0, 40)(random)); };
    Dictionary flat;
    std::map<std::string, int, std::less<>> map;
    for (int step = 0; step < 3000; ++step) {
        const std::string k = key();
        const int value = step;
        switch (step % 6) {
        case 0:
            // The flag tells whether an entry was added. emplace leaves an existing value alone
            // and insert_or_assign replaces it; the rendered texts below would show a mix-up.
            EXPECT_EQ(flat.emplace(k, value).second, map.emplace(k, value).second);
            break;
        case 1:
            EXPECT_EQ(flat.insert_or_assign(k, value).second, map.insert_or_assign(k, value).second);
            break;
        case 2:
            // A missing key is first added with 0, so it ends up holding the step number itself.
            flat[k] += value, map[k] += value;
            break;
        case 3:
            EXPECT_EQ(flat.erase(k), map.erase(k));
            break;
        case 4:
            // Erasing by iterator needs an entry that exists, unlike erasing by key, so the key is
            // looked up first.
            if (auto it = flat.find(k); it != flat.end()) {
                ASSERT_NE(map.find(k), map.end());
                flat.erase(it), map.erase(k);
            }
            break;
        case 5: {
            auto flatBound = flat.lower_bound(k);
            auto mapBound = map.lower_bound(k);
            // This has to be fatal: if only one side were at its end, the next lines could read
            // through an end iterator.
            ASSERT_EQ(flatBound == flat.end(), mapBound == map.end());
            if (mapBound != map.end()) {
                EXPECT_EQ(flatBound->first, mapBound->first);
            }
            EXPECT_EQ(flat.try_emplace(k, value).second, map.try_emplace(k, value).second);
            break;
        }
        }
        EXPECT_EQ(flat.contains(k), map.contains(k));
        EXPECT_EQ(flat.count(k), map.count(k));
        // Once the contents differ, later steps would fail as well, so the test stops at the first
        // one.
        ASSERT_EQ(rendered(flat), rendered(map)) << "step " << step;
    }
}

TEST(FlatDictionary, RepeatedKeysKeepTheFirstInAListAndTheLastWhenUnsorted) {
    // A list behaves as with std::map, where the first of equal keys stays: b is 1, not 3 or 5.
    const Dictionary listed{{"b", 1}, {"a", 2}, {"b", 3}, {"c", 4}, {"b", 5}};
    EXPECT_EQ(rendered(listed), "a:2,b:1,c:4");
    // Here the last value wins, as if the entries were assigned one by one: k gets 1, then 3, and
    // keeps 3.
    struct Case {
        const char* name;
        Dictionary::Entries entries;
        std::string expected;
    } cases[] = {
        {"empty", {}, ""},
        {"sorted", {{"a", 1}, {"b", 2}}, "a:1,b:2"},
        {"reversed", {{"b", 1}, {"a", 2}}, "a:2,b:1"},
        {"repeated in a row", {{"a", 1}, {"a", 2}, {"a", 3}}, "a:3"},
        {"repeated apart", {{"k", 1}, {"a", 2}, {"k", 3}, {"z", 4}, {"a", 5}}, "a:5,k:3,z:4"},
    };
    // The reference is not const because the entries are moved out of the case.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rendered(Dictionary::fromUnsorted(std::move(c.entries))), c.expected);
    }
}

TEST(FlatDictionary, LooksUpByAnyStringView) {
    Dictionary dictionary{{"state", 1}, {"stateful", 2}};
    const std::string text = "statement";
    const std::string_view prefix = std::string_view(text).substr(0, 5); // not terminated after "state"
    EXPECT_EQ(dictionary.at(prefix), 1);
    // "stat" begins both keys but equals neither, so a match by prefix would be wrong.
    EXPECT_EQ(dictionary.find(std::string_view(text).substr(0, 4)), dictionary.end());
    EXPECT_THROW(dictionary.at("missing"), std::out_of_range);
    // Writing through the view has to reach the existing entry and not add a second one.
    dictionary[prefix] = 3;
    EXPECT_EQ(rendered(dictionary), "state:3,stateful:2");
    // The entries are listed in another order, yet the dictionaries are equal, as both are sorted.
    EXPECT_EQ(dictionary, (Dictionary{{"stateful", 2}, {"state", 3}}));
    EXPECT_NE(dictionary, (Dictionary{{"state", 3}}));
}

// A large fill in random order, with every key given twice, is sorted once.
TEST(FlatDictionary, LargeUnsortedFillKeepsEachKeysLastValue) {
    const int count = 200'000;
    // Position i stands for key i % count, so key 5 comes from positions 5 and 200005, in
    // whichever order the shuffle leaves them.
    std::vector<int> order(2 * count);
    for (int i = 0; i < 2 * count; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    Dictionary::Entries entries;
    std::vector<int> last(count, -1);
    for (int position : order) {
        const int key = position % count;
        entries.emplace_back(std::to_string(key), position);
        // The later position overwrites the earlier one, which is the rule fromUnsorted has to
        // follow.
        last[key] = position;
    }
    const Dictionary dictionary = Dictionary::fromUnsorted(std::move(entries));
    ASSERT_EQ(dictionary.size(), std::size_t(count));
    EXPECT_TRUE(std::is_sorted(dictionary.begin(), dictionary.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    for (int key = 0; key < count; key += 997)
        EXPECT_EQ(dictionary.at(std::to_string(key)), last[key]) << key;
}

// The value given may be an entry of the dictionary itself, which the insertion moves or reallocates.
TEST(FlatDictionary, InsertsACopyOfItsOwnEntry) {
    // At 100 characters the text lives on the heap in the usual string implementations, so a stale
    // reference would not find an intact copy by luck.
    FlatDictionary<std::string> dictionary{{"m", std::string(100, 'x')}};
    // The new keys all sort before "m", so each insertion shifts the very entry whose value was
    // passed in. The value has to be copied before anything moves.
    for (int i = 0; i < 100; ++i)
        dictionary.emplace("a" + std::to_string(i), dictionary.at("m"));
    ASSERT_EQ(dictionary.size(), 101u);
    for (const auto& [key, value] : dictionary)
        EXPECT_EQ(value, std::string(100, 'x')) << key;
}
