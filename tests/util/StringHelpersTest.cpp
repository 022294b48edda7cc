/*
 * Fixes the exact behaviour of the string helpers: checks on addresses, names and numbers,
 * filters, pattern search, percent escapes, paths and comparison. The cases concentrate on
 * borders, such as empty text, characters of several bytes and the shortest or longest accepted
 * part. Non-ASCII text is written as UTF-8 bytes, so results do not depend on the source encoding.
 */
#include "util/StringHelpers.h"

#include <gtest/gtest.h>
#include <string>

using namespace StringHelpers;

namespace {

TEST(StringHelpers, EmailCheck) {
    struct Case {
        const char* text;
        bool valid;
    };
    // After the last dot come two to twelve letters and nothing else. Before it the host needs at
    // least one character, and the text holds exactly one "@".
    const Case cases[] = {
        {"user@example.com", true},
        {"first.last+tag%x-y_z@mail.sub-domain.co.uk", true},
        {"a@b.cd", true},
        {"a@b.abcdefghijkl", true},   // twelve letters after the last dot
        {"a@b.abcdefghijklm", false}, // thirteen
        {"a@b.c", false},             // one
        {"a@b.c2", false},
        {"a@.com", false},  // no host before the last dot
        {"a@b..com", true}, // the host may hold dots anywhere
        {"@b.com", false},
        {"a@b", false},
        {"a@@b.com", false},
        {"a@b@c.com", false},
        {"a b@c.com", false},
        {"user@example.com ", false}, // the whole text must match
        {"\xC3\xA9@example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidEmail(c.text), c.valid);
    }
}

TEST(StringHelpers, SafeFileNameReplacesItsNineCharacters) {
    // One underscore replaces each character, so different names can become equal: "a/b" and "a?b"
    // both give "a_b".
    EXPECT_EQ(safeFileName("a/b\\c?d%e*f|g\"h<i>j"), "a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(safeFileName("a:b!@#&^"), "a:b!@#&^"); // the foundation's wider set is a different helper
    EXPECT_TRUE(isFileNameSafe("Report 2024-05.csv"));
    EXPECT_FALSE(isFileNameSafe("50%"));
}

TEST(StringHelpers, TrimsAndFilters) {
    EXPECT_EQ(stringByDeletingSpacesFromStartAndFromEnd("   "), "");
    EXPECT_EQ(stringByDeletingSpacesFromStartAndFromEnd("  a b  "), "a b");
    // Trimming stops at the tab and the line feed, so spaces beyond them would stay as well.
    EXPECT_EQ(stringByDeletingSpacesFromStartAndFromEnd(" \ta\n "), "\ta\n"); // only U+0020 goes
    EXPECT_EQ(removeAllNonNumericCharacter("25 min"), "25");
    EXPECT_EQ(removeAllNonNumericCharacter("\xD9\xA3x"), ""); // an Arabic-Indic three is no 0-9
    // The multi-byte characters are a no-break space, an ideographic space and a line separator.
    // The literal is broken before "f" because a hexadecimal escape takes in every hexadecimal
    // digit that follows.
    EXPECT_EQ(removeAllWhitespace(" a\tb\nc\rd\fe\xC2\xA0"
                                  "f\xE3\x80\x80g\xE2\x80\xA8h"),
              "abcdefgh");
    EXPECT_EQ(removeAllWhitespace("a\vb"), "a\vb"); // vertical tab is no white space here
}

TEST(StringHelpers, CharacterChecks) {
    EXPECT_FALSE(doesStringContainSpecialCharacters(""));
    EXPECT_FALSE(doesStringContainSpecialCharacters("Plain name-1"));
    for (const char* text : {"a\"b", "50%", "f(x", "x)", "a\\b", "a/b"})
        EXPECT_TRUE(doesStringContainSpecialCharacters(text)) << text;

    // Besides absent text, the two printed forms of a null object are refused. Empty text is
    // valid, so callers that need content must test for it separately.
    EXPECT_FALSE(isValid(std::nullopt));
    EXPECT_FALSE(isValid("(null)"));
    EXPECT_FALSE(isValid("<null>"));
    EXPECT_TRUE(isValid(""));
    EXPECT_TRUE(isValid("bell"));

    // Han characters, hiragana and katakana count; accented Latin letters and Korean Hangul do
    // not.
    EXPECT_TRUE(containJapaneseOrChinese("Task \xE6\xBC\xA2"));         // 漢
    EXPECT_TRUE(containJapaneseOrChinese("\xE3\x81\x82"));              // あ
    EXPECT_TRUE(containJapaneseOrChinese("\xE3\x82\xA2"));              // ア
    EXPECT_FALSE(containJapaneseOrChinese("caf\xC3\xA9 \xED\x95\x9C")); // é, 한

    // Digits with at most one dot and at most two digits after it pass. Empty text and a lone dot
    // pass too, so a true result does not mean the text can be read as a number.
    for (const char* text : {"", "12", "12.", "12.5", "12.50", ".5", "."})
        EXPECT_TRUE(validateFloatValueFormat(text)) << text;
    for (const char* text : {"12.505", "1.2.3", "a", "-1", "1,5"})
        EXPECT_FALSE(validateFloatValueFormat(text)) << text;

    EXPECT_TRUE(isAllDigits(""));
    // The dot is accepted along with the digits, but the comma is not.
    EXPECT_TRUE(isAllDigits("3.14"));
    EXPECT_FALSE(isAllDigits("3,14"));
}

// The patterns were once searched with a backtracking engine that recursed on the call stack (a
// few tens of kilobytes of text crashed it) and knew no Unicode case folding or properties.
TEST(StringHelpers, PatternsAreUnicodeRegularExpressionsWithBoundedSearch) {
    struct Case {
        const char* name;
        std::string text, pattern;
        bool found;
    };
    // Patterns match anywhere and ignore case, and an invalid pattern counts as not found. The
    // long texts guard the cost: trying ".*z" from each of 40,000 positions would take about
    // 40,000 × 40,000 / 2 = 800 million steps, and one nested call per repetition of "(a|b)*"
    // would go 30,000 deep.
    const Case cases[] = {
        {"AnyCase", "Write REPORT", "rep.rt", true},
        {"Absent", "Write", "report", false},
        {"InvalidPattern", "Write", "(unclosed", false},
        {"CaselessAccents", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},
        {"LetterProperty",
         "\xC3\x9C"
         "ber",
         "^\\p{L}+$", true},
        {"InlineFlag", "abc", "(?i)ABC", true},
        {"LongTextWithoutMatch", std::string(40'000, 'a') + "!", ".*z", false},
        {"LongRepetition", std::string(30'000, 'a') + "!", "(a|b)*!", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringContainSubstring(c.text, c.pattern), c.found) << c.name;
}

TEST(StringHelpers, PercentEscapes) {
    // Delimiters such as "&", "=", "/" and "?" stay, so a whole address keeps its structure.
    // Non-ASCII text is escaped byte by byte, which turns one accented letter into two escapes.
    EXPECT_EQ(urlencode("a b&c=d/e?f#g"), "a%20b&c=d/e?f#g");
    EXPECT_EQ(urlencode("100%\"<>"), "100%25%22%3C%3E");
    EXPECT_EQ(urlencode("caf\xC3\xA9"), "caf%C3%A9");
    // Here the delimiters are escaped as well, which suits a single query value; of the
    // punctuation only "-", ".", "_" and "~" remain.
    EXPECT_EQ(escapingStringWithString("a b!*'();:@&=+$,/?%#[]\"-._~"),
              "a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%22-._~");
}

TEST(StringHelpers, PathAndDifferenceHelpers) {
    // A leading slash is not a component of its own, so "/a/b/c" and "a/b/c" give the same
    // relative result. A single component leaves nothing.
    EXPECT_EQ(stringByDeletingFirstPathComponent("/a/b/c"), "b/c");
    EXPECT_EQ(stringByDeletingFirstPathComponent("a/b/c"), "b/c");
    EXPECT_EQ(stringByDeletingFirstPathComponent("/a/b"), "b");
    EXPECT_EQ(stringByDeletingFirstPathComponent("/a"), "");
    EXPECT_EQ(stringByDeletingFirstPathComponent(""), "");

    EXPECT_EQ(differenceCharsCountForString("abcd", "abXd"), 1u);
    // With unequal lengths the shared beginning earns no credit: the result is 5, not the 2 extra
    // characters.
    EXPECT_EQ(differenceCharsCountForString("abc", "abcde"), 5u);
    EXPECT_EQ(differenceCharsCountForString("\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA8"), 1u); // été / étè
}

} // namespace
