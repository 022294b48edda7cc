/*
 * Checks index paths as dotted text, as derived paths and as ancestors of each other, and then the
 * splitting of pasteboard text into lines. Operations without a sensible result answer nullopt or
 * ZKNotFound, and the tests fix which one applies.
 */
#include "util/IndexPath.h"

#include "util/PasteboardText.h"

#include <gtest/gtest.h>

namespace {

// Each component keeps its leading digits, and one without any becomes 0: "12abc" gives 12 and
// "x.4" gives 0, 4. Empty text therefore gives the path {0}, not the empty path.
TEST(IndexPath, FromTextTable) {
    struct Case {
        const char* text;
        IndexPath expected;
    };
    const std::vector<Case> cases = {
        {"1.2.3", {1, 2, 3}}, {"1..2", {1, 0, 2}}, {"", {0}}, {"0", {0}}, {"x.4", {0, 4}}, {"12abc", {12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IndexPath::indexPathWithString(c.text), c.expected);
    }
}

TEST(IndexPath, TextForm) {
    EXPECT_EQ(IndexPath({1, 0, 3}).stringValue(), "1.0.3");
    EXPECT_EQ(IndexPath().stringValue(), "");
    EXPECT_EQ(IndexPath({1, 2}).stringByJoiningIndexPathWithSeparator("/"), "1/2");
    // Without a separator {1, 2} and {12} would read the same.
    EXPECT_EQ(IndexPath({1, 2}).stringByJoiningIndexPathWithSeparator(""), std::nullopt);
}

TEST(IndexPath, DerivedPaths) {
    const IndexPath path{1, 2};
    EXPECT_EQ(path.firstIndex(), 1u);
    EXPECT_EQ(path.lastIndex(), 2u);
    EXPECT_EQ(IndexPath().firstIndex(), ZKNotFound);
    EXPECT_EQ(path.indexPathByRemovingFirstIndex(), IndexPath({2}));
    EXPECT_EQ(IndexPath().indexPathByRemovingFirstIndex(), IndexPath());
    EXPECT_EQ(path.indexPathByIncrementingLastIndex(), IndexPath({1, 3}));
    EXPECT_EQ(path.indexPathByDecrementingLastIndex(), IndexPath({1, 1}));
    // An index cannot go below 0, so there is no decremented path.
    EXPECT_EQ(IndexPath({4, 0}).indexPathByDecrementingLastIndex(), std::nullopt);
    EXPECT_EQ(IndexPath().indexPathByIncrementingLastIndex(), std::nullopt);
    // Order is decided by the first differing index, and a path sorts before its own extensions.
    EXPECT_LT(IndexPath({1}), IndexPath({1, 0}));
    EXPECT_LT(IndexPath({1, 5}), IndexPath({2}));
}

// The other path must be a non-empty, strictly shorter prefix at whatever depth: {1} counts for
// 1.2.3, while the path itself and the empty path do not.
TEST(IndexPath, ChildOfPathTable) {
    struct Case {
        IndexPath other;
        bool expected;
    };
    const std::vector<Case> cases = {
        {{1, 2}, true}, {{1}, true}, {{1, 2, 3}, false}, {{}, false}, {{2}, false}, {{1, 3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other.stringValue());
        EXPECT_EQ(IndexPath({1, 2, 3}).isChildOfPath(c.other), c.expected);
    }
}

// One kind of line end is chosen for the whole text, so a mixed text can keep a "\n" inside a
// line. A line end at the close of the text yields a last empty line; empty text yields one empty
// line, but absent text yields no list.
TEST(PasteboardText, SplitTable) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::optional<std::string> text;
        std::optional<Lines> expected;
    };
    const std::vector<Case> cases = {
        {"a\nb\n", Lines{"a", "b", ""}},
        // Windows line ends once made "a", "\nb" and "\n" of "a\r\nb\r\n".
        {"a\r\nb\r\n", Lines{"a", "b", ""}},
        {"a\r\n\r\nb", Lines{"a", "", "b"}},
        {"a\rb\nc", Lines{"a", "b\nc"}}, // a tie goes to the carriage-return split
        {"a\rb\rc", Lines{"a", "b", "c"}},
        {"one", Lines{"one"}},
        {"", Lines{""}},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>"));
        EXPECT_EQ(stringsArrayFromPasteboardText(c.text), c.expected);
    }
}

} // namespace
