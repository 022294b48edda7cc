/*
 * Converts account credentials between their fields and the stored dictionary. Reading accepts an
 * older entry that holds a password and hashes it; writing keeps the hash alone. Empty text and an
 * absent key mean the same in both directions, so a cleared field leaves no stale entry behind.
 */
#include "sync/ZKAWSCredentials.h"

namespace {

std::string textOf(const Value::Dictionary& stored, const char* key) {
    auto found = stored.find(key);
    return found != stored.end() ? found->second.text() : std::string();
}

void setText(Value::Dictionary& stored, const char* key, const std::string& value) {
    if (value.empty())
        stored.erase(key);
    else
        stored[key] = value;
}

} // namespace

ZKAWSCredentials ZKAWSCredentials::credentialsWithUserInfo(const ZKAWSUserInfo& info) {
    ZKAWSCredentials credentials;
    credentials.email = info.email();
    // User info without a hash gives an empty one, and isValid() then returns false.
    credentials.pswdHash = info.pswdHash().value_or("");
    return credentials;
}

bool ZKAWSCredentials::isValid() const {
    return !email.empty() && !pswdHash.empty();
}

ZKAWSCredentials ZKAWSCredentials::fromDictionary(const Value::Dictionary& stored) {
    ZKAWSCredentials credentials;
    credentials.email = textOf(stored, "email");
    // The presence of the key decides, not its content: a stored hash, even an empty one, keeps
    // the old password entry from being used.
    if (stored.count("pswdHash"))
        credentials.pswdHash = textOf(stored, "pswdHash");
    else if (std::string password = textOf(stored, "password"); !password.empty())
        credentials.pswdHash = MD5Digest(password); // an empty or unreadable one is no password
    credentials.identityId = textOf(stored, "identityId");
    credentials.token = textOf(stored, "token");
    auto expiration = stored.find("tokenExpiration");
    // An entry that is not a date is ignored and leaves the expiration unset.
    if (expiration != stored.end() && expiration->second.isDate())
        credentials.tokenExpiration = expiration->second.dateValue();
    credentials.accountId = textOf(stored, "accountId");
    return credentials;
}

void ZKAWSCredentials::writeInto(Value::Dictionary& stored) const {
    // Works on the caller's dictionary in place, so keys not named here survive.
    setText(stored, "email", email);
    setText(stored, "pswdHash", pswdHash);
    setText(stored, "identityId", identityId);
    setText(stored, "token", token);
    if (tokenExpiration)
        stored["tokenExpiration"] = Value::date(*tokenExpiration);
    else
        stored.erase("tokenExpiration");
    setText(stored, "accountId", accountId);
    stored.erase("password");
}
