/*
 * Exercises the helpers that move, shuffle, pick and check elements of a vector, and the random
 * number functions beside them. Fixed cases sit in tables, and SCOPED_TRACE names the row that
 * fails. Random results are held only to properties that any outcome must meet, so no seed is set.
 */
#include "util/ArrayHelpers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string joined(const std::vector<char>& array) {
    return std::string(array.begin(), array.end());
}

// The target names a gap in the array as it stands before the element is taken out. Moving 0 to 3
// in abcd therefore puts a in front of d, giving bcad, and a target above the count means the end.
TEST(ArrayHelpers, MoveTargetIsAPositionBeforeTheMove) {
    struct Case {
        std::size_t from, to;
        bool moved;
        const char* expected;
    };
    const Case cases[] = {
        {0, 3, true, "bcad"},  {3, 0, true, "dabc"},
        {0, 4, true, "bcda"},  {0, 99, true, "bcda"},
        {2, 2, true, "abcd"},  {1, 2, true, "abcd"}, // just before the element it already precedes
        {2, 1, true, "acbd"},  {4, 0, false, "abcd"},
        {9, 9, false, "abcd"}, {4, 4, true, "abcd"}, // to == from after the target is clamped to the count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        std::vector<char> array{'a', 'b', 'c', 'd'};
        // The result does not say whether the order changed: 1 to 2 gives true and leaves abcd.
        // For 9 to 9 the target is clamped to 4 and no longer equals the source, so the missing
        // source gives false.
        EXPECT_EQ(moveObjectFromIndexToIndex(array, c.from, c.to), c.moved);
        EXPECT_EQ(joined(array), c.expected);
    }
}

TEST(ArrayHelpers, ShuffleKeepsTheElements) {
    std::vector<int> array(50);
    for (int i = 0; i < 50; ++i)
        array[std::size_t(i)] = i;
    const std::vector<int> original = array;
    shuffle(array);
    // Order is ignored here, so a shuffle that happens to leave the array as it was passes too.
    EXPECT_TRUE(std::is_permutation(array.begin(), array.end(), original.begin()));
    std::vector<int> empty;
    shuffle(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(ArrayHelpers, AWeakArrayHoldsItsElementsWithoutOwningThem) {
    auto element = std::make_shared<int>(1);
    std::vector<int*> weak = mutableArrayUsingWeakReferences<int>(8);
    EXPECT_TRUE(weak.empty());
    EXPECT_GE(weak.capacity(), 8u);
    weak.push_back(element.get());
    // A raw pointer adds no owner, so the count stays 1 and element must outlive its use through
    // weak.
    EXPECT_EQ(element.use_count(), 1);
    EXPECT_EQ(std::find(weak.begin(), weak.end(), element.get()), weak.begin());
    EXPECT_TRUE(mutableArrayUsingWeakReferences<int>().empty());
}

TEST(ArrayHelpers, RandomObjectOfEmptyArrayIsNone) {
    EXPECT_FALSE(randomObject(std::vector<int>{}).has_value());
    EXPECT_EQ(randomObject(std::vector<int>{7}), 7);
}

TEST(ArrayHelpers, DuplicatesAndOrderChecks) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Equal neighbours break neither order, so 5, 5 is sorted both ways.
    const struct {
        std::vector<double> array;
        bool duplicates, sorted, backward;
    } cases[] = {
        {{}, false, true, true},
        {{4}, false, true, true},
        {{1, 2, 1}, true, false, false},
        {{1, 2, 3}, false, true, false},
        {{1, 1, 2}, true, true, false},
        {{2, 1}, false, false, true},
        {{3, 2, 2}, true, false, true},
        {{5, 5}, true, true, true},
        {{1, nan, 2}, false, false, false}, // NaN cannot be ordered, nor equals itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.array));
        EXPECT_EQ(hasDuplicates(c.array), c.duplicates);
        EXPECT_EQ(isSorted(c.array), c.sorted);
        EXPECT_EQ(isSortedBackward(c.array), c.backward);
    }
    EXPECT_TRUE(hasDuplicates(std::vector<std::string>{"a", "b", "a"}));
}

TEST(Random, NumbersStayInTheirRanges) {
    EXPECT_EQ(randomNumberBetween(5, 5), 5);
    // Reversed bounds give the first argument back.
    EXPECT_EQ(randomNumberBetween(9, 2), 9);
    for (int i = 0; i < 200; ++i) {
        const auto n = randomNumberBetween(-3, 3);
        EXPECT_GE(n, -3);
        EXPECT_LE(n, 3);
        const double d = randomDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    // The full 64-bit span does not overflow.
    randomNumberBetween(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

} // namespace
