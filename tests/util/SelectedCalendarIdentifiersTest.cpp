/*
 * Checks the conversion between a calendar selection and its text form, which is ids joined by
 * "|||", then "&&&", then a title.
 */
#include "util/SelectedCalendarIdentifiers.h"

#include <gtest/gtest.h>

namespace {

// Brackets tell an empty list, "", from a list holding one empty id, "[]".
std::string joined(const std::vector<std::string>& ids) {
    std::string text;
    for (const auto& id : ids)
        text += "[" + id + "]";
    return text;
}

TEST(SelectedCalendarIdentifiers, SplitsIntoIdsAndTitle) {
    struct Case {
        const char* selection;
        const char* ids;
        const char* title;
    };
    // Only the first "&&&" divides, so a title may contain another. Without one, neither ids nor
    // title are found, even in "a|||b".
    const Case cases[] = {
        {"a|||b&&&Work", "[a][b]", "Work"},
        {"a&&&Work", "[a]", "Work"},
        {"&&&Work", "[]", "Work"},
        {"a|||b", "", ""},
        {"a&&&R&&&D", "[a]", "R&&&D"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(joined(idsArrayFromSelectedCalendarIdentifiers(c.selection)), c.ids);
        EXPECT_EQ(titleFromSelectedCalendarIdentifiers(c.selection), c.title);
    }
}

TEST(SelectedCalendarIdentifiers, JoinsTheLastFiftyIds) {
    EXPECT_EQ(calendarIdentifiersStringWithIDSArray({"a", "b"}, "Work"), "a|||b&&&Work");
    EXPECT_EQ(calendarIdentifiersStringWithIDSArray({}, "Work"), "&&&Work");
    std::vector<std::string> many;
    // Ids 0 to 51 are two too many, so the text starts at 2.
    for (int i = 0; i < 52; ++i)
        many.push_back(std::to_string(i));
    const std::string text = calendarIdentifiersStringWithIDSArray(many, "T");
    EXPECT_EQ(text.substr(0, 6), "2|||3|");
    EXPECT_EQ(idsArrayFromSelectedCalendarIdentifiers(text).size(), 50u);
}

} // namespace
