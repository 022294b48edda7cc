/*
 * Checks the list merges against hand-written results and against a slow second implementation.
 * Lists are written as short texts, one letter per element, which letters and joined turn into
 * lists and back. literal::merge is first held to the expected texts beside mergeCurrentArray, and
 * the random test then compares the two on generated lists. The last tests cover matching by a
 * projected key, the weights given to list elements, and the merge that orders by them.
 */
#include "model/ZKArrayMerge.h"
#include "model/ZKWeightObject.h"
#include "tests/support/SeededRandom.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;
using Option = ZKTreeItemMergeOption;

List letters(const std::string& text) {
    List list;
    for (char c : text)
        list.emplace_back(1, c);
    return list;
}

std::string joined(const List& list) {
    std::string text;
    for (const auto& s : list)
        text += s;
    return text;
}

// The merge exactly as its steps are stated, one comparison at a time: slow, and the yardstick.
namespace literal {

// The largest size_t, which no list index can equal.
const std::size_t None = std::size_t(-1);

std::size_t indexOf(const List& list, const std::string& x) {
    auto it = std::find(list.begin(), list.end(), x);
    return it == list.end() ? None : std::size_t(it - list.begin());
}
bool contains(const List& list, const std::string& x) {
    return indexOf(list, x) != None;
}

// objectAtIndex:onDistanceFromObject:
std::optional<std::string> atDistance(const List& list, std::size_t d, const std::string& object) {
    const std::size_t i = indexOf(list, object);
    if (i == None) return std::nullopt;
    if (i + d < list.size()) return list[i + d];
    // Only the last element, which has nothing after it, looks backwards, and never as far as
    // index 0: in "aqe", e finds q at distance 1 and nothing at distance 2.
    if (i == list.size() - 1 && d < list.size() - 1) return list[i - d];
    return std::nullopt;
}

List merge(const List& c, const List& m, const List& b, Option o) {
    // These shortcuts return one side whole, its order included. Without the first, a local "ba"
    // over an unchanged "ab" would come back as "ab" when the modified list leads.
    if (b == m) return c;
    if (b == c) return m;
    if (m == c) return c;
    List w = b;
    // A base element stays only if both sides still hold it, so a removal on either side wins.
    std::erase_if(w, [&](const auto& x) { return !contains(c, x); });
    std::erase_if(w, [&](const auto& x) { return !contains(m, x); });
    for (const List* side : {&c, &m})
        for (const auto& x : *side)
            if (!contains(b, x) && !contains(w, x)) w.push_back(x);
    // p gives the leading order, laid down first; s only offers neighbours for the elements p
    // lacks.
    const List* p = nullptr;
    const List* s = nullptr;
    // Any other number leaves both pointers null, so every element is appended in working order:
    // survivors of the base, then local additions, then those of the other side.
    switch (int(o)) {
    case 0:
        p = &c, s = &m;
        break;
    case 1:
        p = &m, s = &c;
        break;
    case 2:
        p = &b, s = &m;
        break;
    }
    List out;
    if (p)
        for (const auto& x : *p)
            if (std::size_t at = indexOf(w, x); at != None) {
                out.push_back(x);
                w.erase(w.begin() + std::ptrdiff_t(at));
            }
    while (!w.empty()) {
        const std::string e = w.front();
        std::optional<std::size_t> insertAt;
        if (s && contains(*s, e)) {
            // Tries ever more distant neighbours until one is already placed. For y in "bcay" with
            // "bcx" placed, a is missing, so c at distance 2 becomes the anchor.
            for (std::size_t d = 1;; ++d) {
                auto a = atDistance(*s, d, e);
                if (!a) break;
                if (std::size_t j = indexOf(out, *a); j != None) {
                    // A neighbour found forwards gives up its place to e; one found backwards
                    // comes before e, hence the 1. With "acb" placed, y of "abcy" finds c at index
                    // 1 and goes in at 2: "acyb".
                    insertAt = j + (indexOf(*s, e) + d >= s->size() ? 1 : 0);
                    break;
                }
            }
        }
        out.insert(insertAt ? out.begin() + std::ptrdiff_t(*insertAt) : out.end(), e);
        w.erase(w.begin());
    }
    return out;
}

} // namespace literal

struct Case {
    const char* name;
    const char* current;
    const char* modified;
    const char* base;
    Option option;
    const char* expected;
};

TEST(ArrayMerge, ExamplesAndOptions) {
    const Case cases[] = {
        {"added only on the other side", "abc", "axbc", "abc", Option::KeepLocal, "axbc"},
        {"last added element follows its preceding neighbour", "acb", "abcy", "abc", Option::KeepLocal,
         "acyb"},
        {"element goes before its following neighbour", "ax", "xea", "xa", Option::KeepLocal, "eax"},
        {"inserted between placed neighbours", "xa", "xea", "xa", Option::KeepLocal, "xea"},
        {"three empty lists", "", "", "", Option::KeepLocal, ""},
        {"changed only locally", "ba", "ab", "ab", Option::TakeVersion, "ba"},
        {"same change on both sides", "ca", "ca", "abc", Option::KeepLocal, "ca"},
        {"removed on one side, added on the other", "ac", "abcd", "abc", Option::KeepLocal, "acd"},
        {"version order leads", "cab", "bcad", "abc", Option::TakeVersion, "bcad"},
        {"base order leads", "cbx", "bcay", "abc", Option::TakeBase, "bcyx"},
        {"no order leads: working order", "cbx", "bcay", "abc", Option(7), "bcxy"},
        {"first placing element never anchors backwards", "az", "aqe", "aq", Option::KeepLocal, "aze"},
    };
    // Both implementations must give the expected text, so an error they share cannot pass here as
    // agreement.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const List merged =
            mergeCurrentArray(letters(c.current), letters(c.modified), letters(c.base), c.option);
        EXPECT_EQ(joined(merged), c.expected);
        EXPECT_EQ(joined(literal::merge(letters(c.current), letters(c.modified), letters(c.base), c.option)),
                  c.expected);
    }
}

// A random sublist of the alphabet in a random order, each letter at most once.
List randomList(SeededRandom& random, const List& alphabet) {
    List list;
    for (const auto& x : alphabet)
        if (random.below(3) != 0) list.push_back(x);
    // Walks from the end and swaps about one place in four, so much of the alphabet's order
    // survives and the lists still share neighbours.
    for (std::size_t i = list.size(); i > 1; --i)
        if (random.below(4) == 0) std::swap(list[i - 1], list[random.below(i)]);
    return list;
}

TEST(ArrayMerge, MatchesTheStepByStepMergeOnRandomLists) {
    SeededRandom random("ArrayMerge");
    const List alphabet = letters("abcdefghijkl");
    for (int round = 0; round < 5000; ++round) {
        const List b = randomList(random, alphabet);
        // Sides derived from the base, so that small edits are common.
        const List c = random.below(4) == 0 ? b : randomList(random, alphabet);
        const List m = random.below(4) == 0 ? b : randomList(random, alphabet);
        // Draws 0 to 3; 3 matches no case in literal::merge and so covers merging with no leading
        // order.
        const Option o = Option(random.below(4));
        ASSERT_EQ(joined(mergeCurrentArray(c, m, b, o)), joined(literal::merge(c, m, b, o)))
            << "current " << joined(c) << " modified " << joined(m) << " base " << joined(b) << " option "
            << int(o);
    }
}

TEST(ArrayMerge, ProjectionDecidesWhatMatches) {
    struct Tagged {
        int id;
        char tag;
    };
    const std::vector<Tagged> base{{1, 'b'}, {2, 'b'}}, current{{2, 'c'}, {1, 'c'}},
        modified{{1, 'm'}, {2, 'm'}, {3, 'm'}};
    // The base is the second argument here but the third in mergeCurrentArray. Ids 1 and 2 match
    // despite their tags and keep the current ones; 3 exists only in modified and lands after its
    // neighbour 2.
    const auto merged = mergeWithBaseUpdated(current, base, modified, &Tagged::id);
    std::string text;
    for (const auto& t : merged)
        text += std::to_string(t.id) + t.tag;
    EXPECT_EQ(text, "2c3m1c");
}

TEST(WeightObject, OrdersByWeightAndNeverSame) {
    const auto wrapped = ZKWeightObject<std::string>::weightObjectsArrayWithArray(letters("abc"));
    ASSERT_EQ(wrapped.size(), 3u);
    // The weights fit (index + 1) / (count + 1), giving 1/4, 2/4 and 3/4 for three elements.
    EXPECT_DOUBLE_EQ(wrapped[0].weight, 0.25);
    EXPECT_DOUBLE_EQ(wrapped[2].weight, 0.75);
    EXPECT_EQ(wrapped[2].compare(wrapped[0]), std::strong_ordering::greater);
    // An object compared with itself answers less, so compare cannot be used to test for identity.
    EXPECT_EQ(wrapped[0].compare(wrapped[0]), std::strong_ordering::less);
    EXPECT_EQ(wrapped[1].description(), "object = b, weight = 0.500000");
    EXPECT_EQ(joined(ZKWeightObject<std::string>::objectsArrayWithWeightObjectsArray(wrapped)), "abc");
}

// In the first case c, a, b weigh 1/4, 2/4, 3/4 and d weighs 4/5, so d ends last. In the second x
// weighs 1/5, b 1/3 and a 2/3.
TEST(WeightObject, ReorderSavingMergeKeepsRelativePlaces) {
    // Local moved c to the front; the other side appended d: d's relative place is the end.
    EXPECT_EQ(joined(mergeWithReorderSaveBaseUpdated(letters("cab"), letters("abc"), letters("abcd"))),
              "cabd");
    // Both changed: the survivors are ordered by the weights of the lists they came from.
    EXPECT_EQ(joined(mergeWithReorderSaveBaseUpdated(letters("ba"), letters("abc"), letters("xabc"))), "xba");
}

} // namespace
