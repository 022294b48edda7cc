#include "platform/foundation/ZKFunctions.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Upper-case hex in 8-4-4-4-12 groups, version 4, the RFC 4122 variant.
bool hasVersion4Shape(const std::string& id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return id[14] == '4' && std::string("89AB").find(id[19]) != std::string::npos;
}

} // namespace

TEST(ZKFunctions, GenerateUuidIsUpperCaseVersion4AndFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string id = generateUuid();
        ASSERT_TRUE(hasVersion4Shape(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// Parent and child share the parent's drawn randomness after a fork; neither may hand out the
// other's next id.
TEST(ZKFunctions, GenerateUuidAfterAForkDiffersFromTheParents) {
    generateUuid(); // randomness drawn before the fork
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = generateUuid();
        _exit(write(pipeEnds[1], id.data(), id.size()) == ssize_t(id.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    char buffer[36];
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, ssize_t(sizeof buffer));
    EXPECT_NE(std::string(buffer, sizeof buffer), generateUuid());
}

// Given bytes keep their order and every bit but the version's and the variant's.
TEST(ZKFunctions, UuidWithBytesWritesThemAsAVersion4Uuid) {
    struct Case {
        std::array<std::uint8_t, 16> bytes;
        const char* text;
    };
    for (const Case& c :
         {Case{{}, "00000000-0000-4000-8000-000000000000"},
          Case{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
               "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF"},
          Case{{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
               "01234567-89AB-4DEF-8123-456789ABCDEF"}})
        EXPECT_EQ(uuidWithBytes(c.bytes), c.text);
}

TEST(ZKFunctions, StringsEqual) {
    struct Case {
        const char* a;
        const char* b;
        bool caseSensitive, equal;
    } cases[] = {
        {"", "", true, true},
        {"", "", false, true},
        {"text", "", false, false},
        {"Abc", "aBC", false, true},
        {"Abc", "aBC", true, false},
        {"Abc", "Abc", true, true},
        {"Abc", "Abd", false, false},
        {"Stra\u00dfe", "STRASSE", false, true}, // full folding: sharp s is "ss"
        {"\u00c9T\u00c9", "\u00e9t\u00e9", false, true},
        {"\u00c9T\u00c9", "ete", false, false},
        // Different invalid sequences were both read as U+FFFD and called equal.
        {"\xff", "\xfe", false, false},
        {"a\xff", "A\xfe", false, false},
        {"\xff", "\xff", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + (c.caseSensitive ? " sensitive" : " insensitive"));
        EXPECT_EQ(stringsEqual(c.a, c.b, c.caseSensitive), c.equal);
        EXPECT_EQ(stringsEqual(c.b, c.a, c.caseSensitive), c.equal);
    }
}

// The blocker list's add and remove and the title search read every invalid sequence as U+FFFD:
// "\xff" and "\xfe" were one entry, and a search for "\xfe" found "\xff". Then one invalid byte
// made the whole search byte-exact: "report" no longer found "Report \xff".
TEST(ZKFunctions, TextThatIsNotUtf8IsComparedByItsBytes) {
    struct Case {
        const char* a;
        const char* b;
        bool canonicallyEqual, aContainsB;
    } cases[] = {
        {"\xff", "\xfe", false, false},
        {"site\xff.com", "site\xfe.com", false, false},
        {"\xff", "\xff", true, true},
        {"a\xff b", "\xff", false, true},
        {"e\u0301", "\u00e9", true, true},
        // An invalid byte matches only itself; the valid text around it still folds.
        {"Report \xff", "report", false, true},
        {"A\xff", "a\xff", false, true},
        {"A\xff", "a\xfe", false, false},
        {"cafe\u0301 \xfe", "CAF\u00c9", false, true},
        {"\xe2\x82", "\xe2", false, true},
        {"\xe2\x82", "\xe2\x83", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(stringsCanonicallyEqual(c.a, c.b), c.canonicallyEqual);
        EXPECT_EQ(stringsCanonicallyEqual(c.b, c.a), c.canonicallyEqual);
        EXPECT_EQ(stringContainsIgnoringCase(c.a, c.b), c.aContainsB);
    }
}

TEST(ZKFunctions, NilSafeComparisons) {
    EXPECT_EQ(safeString(std::nullopt), "");
    EXPECT_EQ(safeString("x"), "x");

    struct DateCase {
        std::optional<double> a, b;
        bool equal;
    } dates[] = {
        {100.0, 100.005, true},     {100.0, 100.02, false},     {std::nullopt, std::nullopt, true},
        {std::nullopt, 0.0, false}, {0.0, std::nullopt, false}, {100.0, 99.995, true},
    };
    for (const auto& c : dates)
        EXPECT_EQ(datesEqual(c.a, c.b), c.equal);

    EXPECT_TRUE(doublesEqual(1.0, 1.05, 0.1));
    EXPECT_FALSE(doublesEqual(1.0, 1.1, 0.1));
    EXPECT_FALSE(doublesEqual(1.0, 1.0, 0.0)); // strictly less than the tolerance
}

TEST(ZKFunctions, Paths) {
    EXPECT_EQ(normalizePath(std::nullopt), std::nullopt);
    EXPECT_EQ(normalizePath(""), "/");
    EXPECT_EQ(normalizePath("/a"), "/a");
    EXPECT_EQ(normalizePath("a/b"), "/a/b");

    struct Case {
        std::optional<std::string> a, b;
        bool equal;
    } cases[] = {
        {"a/b", "/a/b", true},  {"/a/b", "/a/b", true},
        {"a/B", "/a/b", false}, {std::nullopt, std::nullopt, false},
        {"", "/", true},        {std::nullopt, "/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathsEqual(c.a, c.b), c.equal);
}

TEST(ZKFunctions, SafeFileNameReplacesEachCharacterOfTheSet) {
    EXPECT_EQ(safeFileName(std::nullopt), "");
    EXPECT_EQ(safeFileName("a/b:c?"), "a_b:c_");
    EXPECT_EQ(safeFileName("!@#$%^/\\?*|\"<>&"), "_______________");
    EXPECT_EQ(safeFileName("Caf\u00e9 (1).plist"), "Caf\u00e9 (1).plist");
}

TEST(ZKFunctions, ThisApplicationIsThePomodoroApp) {
    EXPECT_TRUE(KTUtils::isPomodoroApp());
    EXPECT_TRUE(KTUtils::isPomodoroApp());
}
