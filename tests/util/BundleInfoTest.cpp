/*
 * Checks the values read from a bundle's Info.plist and the modification date of a file, using
 * real files in a temporary folder. The tests write a dictionary as a property list, then read it
 * back through a Bundle opened on that folder. Successive writes go to the same path, so a loop
 * over cases reads each one before writing the next.
 */
#include "util/BundleInfo.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/ZKLog.h"
#include "tests/support/TemporaryFolder.h"
#include "util/FileHelpers.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

class BundleInfoTest : public ::testing::Test {
  protected:
    Bundle bundleWithInfo(Value::Dictionary info) const {
        // EXPECT is used because the ASSERT macros return without a value, which this function
        // cannot do.
        EXPECT_EQ(PropertyList::writeBinaryFile(folder + "/Info.plist", Value(std::move(info))),
                  std::nullopt);
        return Bundle(folder);
    }

    TemporaryFolder temporary;
    // Must stay below temporary: members are initialised in declaration order, and this one calls
    // path() on it.
    const std::string& folder = temporary.path();
};

TEST_F(BundleInfoTest, ValuesOfTheInfoDictionary) {
    const Bundle bundle = bundleWithInfo({
        {"DTSDKBuild", Value("22A380")},
        {"CFBundleDisplayName", Value(42)}, // not text: no value
        {"CFBundleURLTypes",
         Value(Value::Array{Value(Value::Dictionary{
             {"CFBundleURLSchemes", Value(Value::Array{Value("trellune"), Value("other")})}})})},
    });
    EXPECT_EQ(BundleInfo::buildString(bundle), "22A380");
    EXPECT_EQ(BundleInfo::displayName(bundle), std::nullopt);
    EXPECT_EQ(BundleInfo::appUrlScheme(bundle), "trellune");
}

TEST_F(BundleInfoTest, UrlSchemeOfWrongShapesIsNone) {
    // Each row breaks the path to the first scheme at a later step, from the outer array down to a
    // scheme that is a number.
    const Value wrongShapes[] = {
        Value("trellune"),
        Value(Value::Array{}),
        Value(Value::Array{Value("not a dictionary")}),
        Value(Value::Array{Value(Value::Dictionary{{"CFBundleURLSchemes", Value("trellune")}})}),
        Value(Value::Array{Value(Value::Dictionary{{"CFBundleURLSchemes", Value(Value::Array{Value(7)})}})}),
    };
    for (const Value& urlTypes : wrongShapes) {
        SCOPED_TRACE(urlTypes.debugDescription());
        EXPECT_EQ(BundleInfo::appUrlScheme(bundleWithInfo({{"CFBundleURLTypes", urlTypes}})), std::nullopt);
    }
}

TEST_F(BundleInfoTest, FullVersionDescriptionNeedsACommitOfTwoParts) {
    std::vector<std::string> logged;
    ZKLog::setSink([&](const std::string& message) { logged.push_back(message); });
    struct Case {
        std::optional<std::string> commit;
        const char* expected;
    };
    const Case cases[] = {
        {"1.6-a1b2c3", "Version: 1.6 (a1b2c3)"},
        {"a1b2c3", "Version: 1.6"},
        {"1.6-a1-b2", "Version: 1.6"},
        {std::nullopt, "Version: 1.6"},
    };
    for (const Case& c : cases) {
        Value::Dictionary info{{"CFBundleShortVersionString", Value("1.6")}};
        if (c.commit) info["GitCommitIdentifier"] = Value(*c.commit);
        EXPECT_EQ(BundleInfo::fullVersionDescription(bundleWithInfo(info)), c.expected);
    }
    // The sink refers to the local logged, so it must be removed before the test returns.
    ZKLog::setSink(nullptr);
    // A commit of one part, of three parts or none at all logs one warning each; the two-part
    // commit logs nothing.
    EXPECT_EQ(logged, std::vector<std::string>(3, "WARNING::Can't get build version"));
}

TEST_F(BundleInfoTest, ModificationDateOfAFile) {
    // Called only to put Info.plist on disk.
    bundleWithInfo({});
    const auto date = modificationDateForFileAtPath("Info.plist", folder);
    ASSERT_TRUE(date.has_value());
    EXPECT_NEAR(*date, double(std::time(nullptr)), 60);
    EXPECT_EQ(modificationDateForFileAtPath("missing.plist", folder), std::nullopt);
}

} // namespace
