/*
 * Checks how numbers of different kinds compare and which C++ types a stored number fits. The
 * equality tables cover signed, unsigned, real and boolean values, some near 2^63 and 2^64, where
 * converting to double can lose the exact integer. Other cases show copies splitting on the first
 * write, and reads of the wrong kind giving empty results instead of failing. The last table runs
 * one value through numberFits for seven types, so a row states the whole verdict for that value.
 */
#include "platform/foundation/Value.h"

#include "platform/foundation/NumberRange.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

TEST(Value, NumbersCompareByValueAcrossKinds) {
    // UINT64_MAX is 2^64 - 1, which a double can only round up to 2^64. Comparing the two as
    // doubles would call them equal, so the row against the real 2^64 expects false, while 2^63 is
    // exact as a double and does match.
    const std::uint64_t big = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* name;
        Value a, b;
        bool equal;
    } cases[] = {
        {"int vs real", 1, 1.0, true},
        {"int vs bool", 1, true, true},
        {"zero vs false", 0, false, true},
        {"real fraction vs int", 1.5, 1, false},
        {"two vs true", 2, true, false},
        {"big unsigned vs itself", big, big, true},
        {"big unsigned vs minus one", big, -1, false},
        {"big unsigned vs real 2^64", big, 18446744073709551616.0, false},
        {"2^63 unsigned vs real 2^63", std::uint64_t(1) << 63, 9223372036854775808.0, true},
        {"small unsigned vs int", std::uint64_t(7), 7, true},
        {"none vs empty text", Value(), "", false},
        {"none vs none", Value(), Value(), true},
        {"text vs number", "1", 1, false},
        {"date vs same date", Value::date(10), Value::date(10), true},
        {"date vs number", Value::date(10), 10, false},
        {"arrays of equal numbers", Value::Array{1, 2.0}, Value::Array{1.0, 2}, true},
        {"dictionaries", Value::Dictionary{{"a", 1}}, Value::Dictionary{{"a", true}}, true},
        {"dictionaries differing", Value::Dictionary{{"a", 1}}, Value::Dictionary{{"b", 1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equality has to hold from both sides, since with mixed kinds the operands trade places
        // in any conversion.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(Value, UnsignedFittingSignedIsKeptSigned) {
    // The kind follows the value, not the argument's C++ type: 5 fits a signed 64-bit integer and
    // becomes Int, while UINT64_MAX does not and stays UInt.
    EXPECT_EQ(Value(std::uint64_t(5)).kind(), Value::Kind::Int);
    EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()).kind(), Value::Kind::UInt);
    EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()).toUInt64(),
              std::numeric_limits<std::uint64_t>::max());
}

TEST(Value, ContainersCopyOnWrite) {
    Value a = Value::Array{1, 2};
    Value b = a;
    // Asking for the mutable array must part b from a, or the push would also show up in a.
    b.mutableArray().push_back(3);
    EXPECT_EQ(a.array().size(), 2u);
    EXPECT_EQ(b.array().size(), 3u);
    Value d;
    // A none value turns into a dictionary when written to, so d needs no initial kind.
    d.mutableDictionary()["k"] = "v";
    EXPECT_EQ(d["k"], Value("v"));
    EXPECT_TRUE(d["missing"].isNone());
    EXPECT_TRUE(Value(5)["k"].isNone());
}

TEST(Value, WrongKindReadsAsEmpty) {
    Value n = 3;
    EXPECT_EQ(n.text(), "");
    EXPECT_TRUE(n.array().empty());
    EXPECT_EQ(Value("x").toInt64(), 0);
}

// 2^64 as a double (what UINT64_MAX rounds to) was cast to uint64_t while comparing: undefined.
TEST(Value, RealPastEveryUnsignedValueEqualsNone) {
    const double twoTo64 = 18446744073709551616.0;
    EXPECT_FALSE(Value(twoTo64) == Value(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_FALSE(Value(std::numeric_limits<std::uint64_t>::max()) == Value(twoTo64));
    // The range check must not refuse too much: 2^63 lies inside uint64_t and is exact as a
    // double.
    EXPECT_TRUE(Value(9223372036854775808.0) == Value(std::uint64_t(1) << 63));
}

// Stored numbers outside a float's range (1e300, -1e39, 3.5e38) passed the NaN check and became
// infinite floats (undefined behaviour), and a stored -7 became 2^64-7 in an unsigned field.
TEST(NumberRange, ANumberFitsATypeOnlyInsideItsRange) {
    struct Case {
        const char* name;
        Value value;
        bool asFloat, asDouble, asUInt64, asInt64, asInt32, asUInt8, asBool;
    };
    const double twoTo63 = 9223372036854775808.0;
    // Fractions count by their whole part: -0.5 drops to 0 and so fits uint8_t, while -7 fits no
    // unsigned type. 2^63 is one more than INT64_MAX and fails there, but -2^63 is exactly
    // INT64_MIN and passes. A bool takes each finite number in the table; NaN, infinity and text
    // fit nothing.
    const std::vector<Case> cases = {
        {"0.5", 0.5, true, true, true, true, true, true, true},
        {"-7", -7, true, true, false, true, true, false, true},
        {"-0.5", -0.5, true, true, true, true, true, true, true},
        {"255", 255, true, true, true, true, true, true, true},
        {"256", 256, true, true, true, true, true, false, true},
        {"2^31", std::int64_t(1) << 31, true, true, true, true, false, false, true},
        {"3.5e38", 3.5e38, false, true, false, false, false, false, true},
        {"-1e39", -1e39, false, true, false, false, false, false, true},
        {"1e300", 1e300, false, true, false, false, false, false, true},
        {"2^63 as a real", twoTo63, true, true, true, false, false, false, true},
        {"-2^63 as a real", -twoTo63, true, true, false, true, false, false, true},
        {"2^64 as a real", 2 * twoTo63, true, true, false, false, false, false, true},
        {"UINT64_MAX", Value(std::numeric_limits<std::uint64_t>::max()), true, true, true, false, false,
         false, true},
        {"true", true, true, true, true, true, true, true, true},
        {"NaN", std::nan(""), false, false, false, false, false, false, false},
        {"infinity", double(INFINITY), false, false, false, false, false, false, false},
        {"text", "7", false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numberFits<float>(c.value), c.asFloat);
        EXPECT_EQ(numberFits<double>(c.value), c.asDouble);
        EXPECT_EQ(numberFits<std::uint64_t>(c.value), c.asUInt64);
        EXPECT_EQ(numberFits<std::int64_t>(c.value), c.asInt64);
        EXPECT_EQ(numberFits<std::int32_t>(c.value), c.asInt32);
        EXPECT_EQ(numberFits<std::uint8_t>(c.value), c.asUInt8);
        EXPECT_EQ(numberFits<bool>(c.value), c.asBool);
    }
}
