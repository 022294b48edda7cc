#include "util/Base64.h"

#include <gtest/gtest.h>

namespace {

Value::Data bytes(std::string_view text) {
    return Value::Data(text.begin(), text.end());
}

TEST(Base64, DecodesLenientlyAndStopsAtPadding) {
    struct Case {
        const char* text;
        std::string_view expected;
    };
    const Case cases[] = {
        {"QQ==", "A"},
        {"QQ", ""},       // a trailing partial group without "=" is dropped
        {"Q Q = =", "A"}, // characters outside the alphabet are skipped
        {"QUI=", "AB"},
        {"YWJj", "abc"},
        {"YWJjZA==", "abcd"},
        {"YW\nJj\r\nZGVm", "abcdef"},
        {"QQ==YWJj", "A"}, // the first "=" ends the data
        {"Q=", ""},        // one character gives no byte
        {"=YWJj", ""},
        {"", ""},
        {"\xC3\xA9YWJj", "abc"}, // non-ASCII bytes are skipped like any other stranger
        {"+/+/", "\xFB\xFF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dataWithBase64EncodedString(c.text), bytes(c.expected));
    }
}

TEST(Base64, EncodesWithPaddingAndLineBreaks) {
    struct Case {
        std::string_view data;
        std::size_t lineLength;
        const char* expected;
    };
    const Case cases[] = {
        {"abc", 0, "YWJj"},
        {"a", 0, "YQ=="},
        {"ab", 0, "YWI="},
        {"", 0, ""},
        {"abcdef", 4, "YWJj\nZGVm\n"},
        {"abcdefg", 8, "YWJjZGVm\nZw=="},
        {"abcdefg", 6, "YWJjZGVm\nZw=="}, // a line is broken after the group that reaches the length
        {"\xFB\xFF\xBF", 0, "+/+/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " / " + std::to_string(c.lineLength));
        EXPECT_EQ(base64EncodingWithLineLength(bytes(c.data), c.lineLength), c.expected);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    Value::Data all;
    for (int i = 0; i < 256; ++i)
        all.push_back(std::uint8_t(i));
    for (std::size_t length : {0, 1, 2, 3, 100, 255, 256}) {
        const Value::Data data(all.begin(), all.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(dataWithBase64EncodedString(base64EncodingWithLineLength(data, 76)), data) << length;
    }
}

} // namespace
