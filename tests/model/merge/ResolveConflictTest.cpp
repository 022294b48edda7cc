/*
 * Pins the three-way rule for single values of each kind. The local value goes in by pointer and
 * is also the result: it takes the version's value when only the version changed, and stays as it
 * was otherwise. The return value tells whether the change was settled; false means base, version
 * and local all differ, or there was no local to write to.
 */
#include "model/ResolveConflict.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(ResolveConflict, IntSettlesOneSidedChangesAndLeavesTrueConflicts) {
    struct Case {
        const char* name;
        std::int32_t base, version, local;
        bool settled;
        std::int32_t result;
    };
    const Case cases[] = {
        {"all three differ", 1, 2, 3, false, 3},
        {"changed only by the version", 1, 2, 1, true, 2},
        {"changed only locally", 1, 1, 5, true, 5},
        {"the same change on both sides", 1, 4, 4, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t local = c.local;
        EXPECT_EQ(ResolveConflictInt(c.base, c.version, &local), c.settled);
        EXPECT_EQ(local, c.result);
        // Starts from the case's value again, since the 32-bit call may have overwritten its own
        // local.
        std::int64_t local64 = c.local;
        EXPECT_EQ(ResolveConflictInt64(c.base, c.version, &local64), c.settled);
        EXPECT_EQ(local64, c.result);
    }
    EXPECT_FALSE(ResolveConflictInt(1, 2, nullptr));
}

TEST(ResolveConflict, FloatNaNEqualsNothing) {
    const float nan = std::nanf("");
    float local = 3;
    // Base and version are both NaN yet not equal: the local value is neither, so a conflict.
    EXPECT_FALSE(ResolveConflictFloat(nan, nan, &local));
    EXPECT_EQ(local, 3);
    std::optional<double> number = 3;
    EXPECT_FALSE(ResolveConflictNumber(double(nan), double(nan), &number));
    local = 1;
    // Local still equals the base, so the version's 2.5 is taken.
    EXPECT_TRUE(ResolveConflictFloat(1, 2.5f, &local));
    EXPECT_EQ(local, 2.5f);
}

TEST(ResolveConflict, TextTreatsMissingAsAValue) {
    std::optional<std::string> local = "Home";
    EXPECT_TRUE(ResolveConflictStr("Work", "Work", &local));
    EXPECT_EQ(local, "Home");
    local = std::nullopt;
    EXPECT_TRUE(ResolveConflictStr(std::nullopt, "Work", &local)); // added by the version
    EXPECT_EQ(local, "Work");
    local = "Home";
    // With no base, two different additions are a conflict and the local text stays.
    EXPECT_FALSE(ResolveConflictStr(std::nullopt, "Work", &local));
    EXPECT_EQ(local, "Home");
}

TEST(ResolveConflict, DatesCompareAsInstants) {
    std::optional<Value::Date> local = Value::Date{10};
    EXPECT_TRUE(ResolveConflictDate(Value::Date{10}, Value::Date{20}, &local));
    EXPECT_EQ(local->secondsSince1970, 20);
    // Local is 20 since the call above, so base 10, a missing version and 20 all differ.
    EXPECT_FALSE(ResolveConflictDate(Value::Date{10}, std::nullopt, &local));
}

// Of three booleans at least two are equal, so a conflict where all differ cannot arise and no
// return value is checked.
TEST(ResolveConflict, BoolTakesTheVersionWhenItChanged) {
    bool local = true;
    ResolveConflictBool(true, true, &local);
    EXPECT_TRUE(local);
    ResolveConflictBool(true, false, &local);
    EXPECT_FALSE(local);
}

} // namespace
