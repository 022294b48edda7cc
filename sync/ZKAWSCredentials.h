#pragma once

#include "platform/foundation/Value.h"
#include "sync/ZKAWSUserInfo.h"

#include <optional>
#include <string>

// The logged-in account as the secret store keeps it: e-mail, password hash, and the identity,
// token and account id that the account service issued. Stored as a binary property list of one
// dictionary (account-service-protocol.md).
struct ZKAWSCredentials {
    std::string email;
    std::string pswdHash;
    std::string identityId;
    std::string token;
    std::optional<double> tokenExpiration;
    std::string accountId;

    // E-mail and hash only.
    static ZKAWSCredentials credentialsWithUserInfo(const ZKAWSUserInfo& info);
    // Both the e-mail and the hash are non-empty.
    bool isValid() const;

    // Reads a stored dictionary; a legacy "password" entry yields its hash.
    static ZKAWSCredentials fromDictionary(const Value::Dictionary& stored);
    // Writes the fields into `stored`: an empty field removes its key, other keys stay, and a legacy
    // "password" entry is removed (only its hash is ever kept).
    void writeInto(Value::Dictionary& stored) const;

    bool operator==(const ZKAWSCredentials&) const = default;
};
