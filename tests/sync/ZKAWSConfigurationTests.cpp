/*
 * Checks the three outcomes of readZKAWSConfiguration(): a configuration, an error, or neither,
 * which means that the file names no service. The cases built here start from requiredSettings(),
 * change single keys and pass through a real property list in a temporary folder, so writing and
 * parsing the file are covered too.
 */
#include "platform/foundation/PropertyList.h"
#include "sync/ZKAWSConfiguration.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

// Each value is derived from its key, such as "Bucket-value" for "Bucket", so an assertion shows
// which key a field was read from. The optional region and endpoints are left out.
Value::Dictionary requiredSettings() {
    Value::Dictionary settings;
    for (const char* key : {"AccountHost", "AccountToken", "ChangePasswordToken", "DeleteAccountToken",
                            "ProductID", "IdentityPoolId", "ProviderName", "Bucket"})
        settings[key] = Value(std::string(key) + "-value");
    return settings;
}

// Every call writes to the same path, so a test can read several variants in turn from one folder.
// A failed write is recorded, but the read still goes ahead.
ZKAWSConfigurationReadResult readWith(const TemporaryFolder& folder, const Value::Dictionary& settings) {
    const std::string path = folder.path() + "/account.plist";
    EXPECT_FALSE(PropertyList::writeBinaryFile(path, Value(settings)).has_value());
    return readZKAWSConfiguration(path);
}

TEST(ZKAWSConfigurationTests, TheCloudEndpointsAreOptionalSettings) {
    TemporaryFolder folder;
    ZKAWSConfigurationReadResult plain = readWith(folder, requiredSettings());
    // ASSERT rather than EXPECT, since the following lines dereference the optional and must not
    // run when it is empty.
    ASSERT_TRUE(plain.configuration);
    EXPECT_EQ(plain.configuration->bucket, "Bucket-value");
    EXPECT_EQ(plain.configuration->cloud.region, "us-east-1");
    EXPECT_EQ(plain.configuration->cloud.s3Endpoint, "");
    EXPECT_EQ(plain.configuration->cloud.identityEndpoint, "");

    Value::Dictionary settings = requiredSettings();
    settings["Region"] = Value(std::string("eu-west-1"));
    settings["S3Endpoint"] = Value(std::string("https://store.example:9000"));
    settings["IdentityEndpoint"] = Value(std::string("https://identity.example"));
    ZKAWSConfigurationReadResult own = readWith(folder, settings);
    ASSERT_TRUE(own.configuration);
    EXPECT_EQ(own.configuration->cloud.region, "eu-west-1");
    EXPECT_EQ(own.configuration->cloud.s3Endpoint, "https://store.example:9000");
    EXPECT_EQ(own.configuration->cloud.identityEndpoint, "https://identity.example");

    // The optional settings stay in place, so the lost required key alone turns a file that was
    // just accepted into an error.
    settings.erase("Bucket");
    ZKAWSConfigurationReadResult missing = readWith(folder, settings);
    EXPECT_FALSE(missing.configuration);
    ASSERT_TRUE(missing.error);
    // The search includes the quotation marks, so the message has to quote the key's name.
    EXPECT_NE(missing.error->message.find("\"Bucket\""), std::string::npos);
}

TEST(ZKAWSConfigurationTests, AFileWithoutAnAccountHostNamesNoServiceAndIsNoError) {
    TemporaryFolder folder;
    Value::Dictionary settings = requiredSettings();
    // Value() stands for a missing key, which the loop erases; the second pass puts the key back
    // with an empty text. The other required settings stay filled in, so the host alone decides
    // that no service is named.
    for (const Value& host : {Value(), Value(std::string())}) {
        if (host.isNone())
            settings.erase("AccountHost");
        else
            settings["AccountHost"] = host;
        ZKAWSConfigurationReadResult read = readWith(folder, settings);
        EXPECT_FALSE(read.configuration);
        EXPECT_FALSE(read.error);
    }
    // The account file in the source tree has to read as naming no service, too.
    ZKAWSConfigurationReadResult shipped = readZKAWSConfiguration(TRELLUNE_SOURCE_DIR "/resources/account.plist");
    EXPECT_FALSE(shipped.configuration);
    // The message is evaluated only when the expectation fails, which is when there is an error to
    // dereference.
    EXPECT_FALSE(shipped.error) << shipped.error->message;
}

// An "AccountHost" of the wrong kind (a number, a list) was read as no service at all: the data
// stayed local with nothing reported, though the installer had named a service.
TEST(ZKAWSConfigurationTests, AnAccountHostThatIsNoTextIsReportedNotTakenForNoService) {
    TemporaryFolder folder;
    Value::Dictionary settings = requiredSettings();
    // The list holds a usable text, yet it must be refused like the number: the kind of the value
    // counts, not what could be extracted from it.
    for (const Value& host : {Value(5), Value(Value::Array{Value(std::string("host"))})}) {
        settings["AccountHost"] = host;
        ZKAWSConfigurationReadResult read = readWith(folder, settings);
        EXPECT_FALSE(read.configuration);
        ASSERT_TRUE(read.error);
        EXPECT_NE(read.error->message.find("AccountHost"), std::string::npos) << read.error->message;
    }
}

} // namespace
