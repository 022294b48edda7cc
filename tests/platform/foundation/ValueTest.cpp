#include "platform/foundation/Value.h"

#include <gtest/gtest.h>
#include <limits>

TEST(Value, NumbersCompareByValueAcrossKinds) {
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
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(Value, UnsignedFittingSignedIsKeptSigned) {
    EXPECT_EQ(Value(std::uint64_t(5)).kind(), Value::Kind::Int);
    EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()).kind(), Value::Kind::UInt);
    EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()).toUInt64(),
              std::numeric_limits<std::uint64_t>::max());
}

TEST(Value, ContainersCopyOnWrite) {
    Value a = Value::Array{1, 2};
    Value b = a;
    b.mutableArray().push_back(3);
    EXPECT_EQ(a.array().size(), 2u);
    EXPECT_EQ(b.array().size(), 3u);
    Value d;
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
    EXPECT_TRUE(Value(9223372036854775808.0) == Value(std::uint64_t(1) << 63));
}
