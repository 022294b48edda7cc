/*
 * Reads the installation's account settings from a property list and checks them before anything
 * connects. The result has three forms: a configuration, an error, or neither when no account host
 * is named. The checks run from the file as a whole down to single keys, and the first failure
 * ends the reading.
 */
#include "sync/ZKAWSConfiguration.h"

#include "platform/foundation/PropertyList.h"

ZKAWSConfigurationReadResult readZKAWSConfiguration(const std::string& path) {
    PropertyList::ReadResult read = PropertyList::readFile(path);
    // Tested before the general error so that an absent file gets its own code, 1, and a message
    // with the path.
    if (read.missing)
        return {std::nullopt, ZKError{"ZKAWSConfiguration", 1, "Missing account settings: " + path}};
    if (read.error) return {std::nullopt, read.error};
    if (!read.value->isDictionary())
        return {std::nullopt,
                ZKError{"ZKAWSConfiguration", 2, "Account settings are not a dictionary: " + path}};
    const Value& values = *read.value;
    // An installation without an account service: the data stays local, and that is no fault.
    const Value& host = values["AccountHost"];
    // Only an absent or empty host means no service. A host of another type, such as a number,
    // gets past this test and is reported by the loop below as missing.
    if (host.isNone() || (host.isText() && host.text().empty())) return {};
    ZKAWSConfiguration configuration;
    // Each key is paired with the field it fills. The order decides which key an error names: if
    // both "ProductID" and "Bucket" are missing, only "ProductID" is reported.
    const std::pair<const char*, std::string*> required[] = {
        {"AccountHost", &configuration.accountHost},
        {"AccountToken", &configuration.accountToken},
        {"ChangePasswordToken", &configuration.changePasswordToken},
        {"DeleteAccountToken", &configuration.deleteAccountToken},
        {"ProductID", &configuration.productID},
        {"IdentityPoolId", &configuration.identityPoolId},
        {"ProviderName", &configuration.providerName},
        {"Bucket", &configuration.bucket}};
    for (const auto& [key, field] : required) {
        if (!values[key].isText() || values[key].text().empty())
            return {std::nullopt, ZKError{"ZKAWSConfiguration", 2,
                                          std::string("Account setting \"") + key + "\" missing in " + path}};
        *field = values[key].text();
    }
    configuration.caFile = values["CAFile"].text();
    // Where the object store and the identity service answer: AWS's by default, or a compatible
    // server of the installation's own.
    if (values["Region"].isText() && !values["Region"].text().empty())
        configuration.cloud.region = values["Region"].text();
    configuration.cloud.s3Endpoint = values["S3Endpoint"].text();
    configuration.cloud.identityEndpoint = values["IdentityEndpoint"].text();
    return {configuration, std::nullopt};
}
