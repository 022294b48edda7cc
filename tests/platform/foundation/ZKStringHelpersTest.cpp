/*
 * Checks that trimming strips only spaces and tabs, and only from the two ends: inner blanks and
 * newlines stay, and a string of nothing but blanks becomes empty.
 */
#include "platform/foundation/ZKStringHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(ZKStringHelpers, ValidateStringForSpacesTrimsSpacesAndTabsOnly) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"  task  ", "task"}, {"\ttask", "task"}, {" a \t b ", "a \t b"},
        {" \t \t", ""},       {"", ""},           {"\ntask\n", "\ntask\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(validateStringForSpaces(c.text), c.expected);
    }
}

} // namespace
