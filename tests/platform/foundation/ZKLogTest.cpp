/*
 * Checks the log's type filter, its optional sink and the plain file append. A message's type is
 * the text before its first "::", and isAllowedType holds it against the list of allowed types.
 * The log is one shared object, so the fixture restores its filter and sink around each test. Log
 * calls hand their text to the sink whatever the filter says, and with no sink attached they leave
 * no output.
 */
#include "platform/foundation/ZKLog.h"

#include "platform/foundation/Paths.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

// A fresh filter on the shared log for each test, and no sink left behind.
class ZKLogTest : public testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        ZKLog::setSink(nullptr);
        ZKLog::instance().setAllowedTypes({});
        // This comes last because setting a list of types turns allow-all off.
        ZKLog::instance().setAllowAllTypes(true);
    }
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(ZKLogTest, FilterRuleOfTheLaunchList) {
    ZKLog::setAllowedTypesShared({"SYNC", "WARNING", "AWS", "UT", "SM", "SAVE"});
    ZKLog& log = ZKLog::instance();
    EXPECT_FALSE(log.allowAllTypes());
    // Types must match whole and in the same case, so AWSX and aws are refused though AWS is
    // listed. A message with no type, or with nothing before the separator, passes.
    struct Case {
        const char* message;
        bool allowed;
    } cases[] = {
        {"AWS::x", true},  {"ERROR::x", false}, {"plain text", true},
        {"::x", true},     {"", true},          {"SAVE::a::b", true},
        {"aws::x", false}, {"AWSX::x", false},  {"WARNONG::x", false},
        {"SYNC::", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(log.isAllowedType(c.message), c.allowed);
    }
}

TEST_F(ZKLogTest, ExtEntriesAdmitTheirBaseType) {
    ZKLog& log = ZKLog::instance();
    log.setAllowedTypes({"CLNDR_EXT"});
    EXPECT_TRUE(log.isAllowedType("CLNDR::x"));
    EXPECT_TRUE(log.isAllowedType("CLNDR_EXT::x"));
    // The _EXT suffix is a special case, not prefix matching in general, so CLNDR_E is still
    // refused.
    EXPECT_FALSE(log.isAllowedType("CLNDR_E::x"));
    EXPECT_FALSE(log.isAllowedType("SYNC::x"));
}

TEST_F(ZKLogTest, FreshLogAllowsEverythingUntilAListIsSetOrTheFlagCleared) {
    ZKLog& log = ZKLog::instance();
    EXPECT_TRUE(log.allowAllTypes());
    EXPECT_TRUE(log.isAllowedType("ERROR::x"));
    // With the list still empty, clearing the flag refuses typed messages while untyped ones pass.
    log.setAllowAllTypes(false);
    EXPECT_FALSE(log.allowAllTypes());
    EXPECT_FALSE(log.isAllowedType("ERROR::x"));
    EXPECT_TRUE(log.isAllowedType("no type"));
}

TEST_F(ZKLogTest, LoggingWritesNothingAnywhere) {
    TemporaryHome home;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ZKLog::log("ERROR::%s %d", "failed", 3);
    ZKLog::logIntoFile("SAVE::into a file");
    ZKLog::logArrayBlockMsg(
        {1, 2}, [](const Value& v) { return v.debugDescription(); }, "LOAD::array");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST_F(ZKLogTest, AttachedSinkSeesEveryMessageWhateverTheFilter) {
    std::vector<std::string> seen;
    // The lambda refers to the local vector, so the sink is detached before the test returns;
    // TearDown runs only after the vector is gone.
    ZKLog::setSink([&](const std::string& m) { seen.push_back(m); });
    ZKLog::instance().setAllowedTypes({"SYNC"});
    ZKLog::log("AWS::Login %s (%d).", "successful", 200);
    ZKLog::logIntoFile("SAVE::text");
    ZKLog::logArrayBlockMsg(
        {1, 2}, [](const Value& v) { return "item " + std::to_string(v.toInt64()); }, "LOAD::list");
    ZKLog::setSink(nullptr);
    ZKLog::log("AWS::after detaching");
    EXPECT_EQ(seen, (std::vector<std::string>{"AWS::Login successful (200).", "SAVE::text", "LOAD::list",
                                              "item 1", "item 2"}));
}

TEST_F(ZKLogTest, AppendCreatesTheLogFileOnceThenAppendsWithoutLineEnds) {
    TemporaryHome home;
    const std::string path = Paths::documents() + "/logfile.txt";
    testing::internal::CaptureStderr();
    append("first");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Creating file at " + path + "\n");
    // A fresh capture, so the empty result shows that the notice is printed only when the file is
    // created.
    testing::internal::CaptureStderr();
    append(" second \u00e9");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fileText(path), "first second \u00e9");
}
