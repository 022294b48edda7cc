#pragma once

#include "platform/cloud/ClientConfiguration.h"
#include "platform/foundation/ZKError.h"

#include <optional>
#include <string>

// Where the account client connects and what it presents: settings of the installation, read from
// a property-list file (resources/account.plist in the app; tests make their own).
struct ZKAWSConfiguration {
    std::string accountHost; // "host" or "host:port"
    std::string accountToken;
    std::string changePasswordToken;
    std::string deleteAccountToken;
    std::string productID;
    std::string identityPoolId;
    std::string providerName;
    std::string bucket;
    // Extra authorities for the account host (PEM); empty: the system's.
    std::string caFile;
    long requestTimeoutSeconds = 60;
    // The object store and identity service.
    ClientConfiguration cloud;
};

struct ZKAWSConfigurationReadResult {
    std::optional<ZKAWSConfiguration> configuration;
    std::optional<ZKError> error;
};
// Keys "AccountHost", "AccountToken", "ChangePasswordToken", "DeleteAccountToken", "ProductID",
// "IdentityPoolId", "ProviderName", "Bucket" (all required, text) and "CAFile", "Region",
// "S3Endpoint", "IdentityEndpoint" (optional: the cloud's settings). A file without an
// "AccountHost" (or with an empty one) names no service: neither a configuration nor an error. An error names the file
// and the first missing key.
ZKAWSConfigurationReadResult readZKAWSConfiguration(const std::string& path);
