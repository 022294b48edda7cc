/*
 * Keeps the account's login as one property list in the secret store, with a validated copy in
 * credentialsCache_. The public accessors take mutex_ and call the Locked functions, which expect
 * it held. A read fills the cache and may rewrite the item; a write only drops the cache, so the
 * next read loads what was really stored.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"
#include "sync/ZKAWSStorage.h"

namespace {

constexpr char kAccount[] = "Account";

// A missing, unparsable or non-dictionary item all give none: a read then counts as logged out,
// and a write starts from an empty dictionary.
std::optional<Value::Dictionary> decode(const std::optional<std::string>& data) {
    if (!data) return std::nullopt;
    PropertyList::ParseResult parsed = PropertyList::parse(*data);
    if (!parsed.value || !parsed.value->isDictionary()) return std::nullopt;
    return parsed.value->dictionary();
}

} // namespace

std::string ZKAWSStorage::keychainServiceName() const {
    return Bundle::main().bundleIdentifier() + "-zkawss";
}

std::optional<ZKAWSCredentials> ZKAWSStorage::currnetCredentials() {
    std::lock_guard lock(mutex_);
    return currentCredentialsLocked();
}

bool ZKAWSStorage::setCurrnetCredentials(const std::optional<ZKAWSCredentials>& credentials) {
    std::lock_guard lock(mutex_);
    return storeCredentialsLocked(credentials);
}

std::optional<ZKAWSCredentials> ZKAWSStorage::currentCredentialsLocked() {
    if (credentialsCache_) return credentialsCache_;
    std::optional<Value::Dictionary> stored = decode(secrets_->fetch(keychainServiceName(), kAccount));
    if (!stored) return std::nullopt;
    ZKAWSCredentials credentials = ZKAWSCredentials::fromDictionary(*stored);
    bool legacyPassword = stored->count("password") > 0;
    ZKAWSUserInfo lowered;
    lowered.setEmail(credentials.email);
    if (credentials.email != lowered.email()) {
        // An item of an earlier version: the next need of an identity renews it for this e-mail.
        credentials.email = lowered.email();
        // An expiry ten seconds in the past marks the token as expired.
        credentials.tokenExpiration = Clock::now() - 10;
        storeCredentialsLocked(credentials);
        refreshTransferUtility();
    } else if (legacyPassword && credentials.isValid()) {
        storeCredentialsLocked(credentials); // keeps only the hash
    }
    // Checked after the rewrites above: storing invalid credentials has removed the item, and they
    // must not reach the cache.
    if (!credentials.isValid()) return std::nullopt;
    credentialsCache_ = credentials;
    return credentials;
}

bool ZKAWSStorage::storeCredentialsLocked(const std::optional<ZKAWSCredentials>& credentials) {
    credentialsCache_.reset();
    const std::string service = keychainServiceName();
    if (!credentials || !credentials->isValid()) {
        secrets_->remove(service, kAccount);
        return true;
    }
    // Merging into the stored dictionary keeps the entries writeInto does not touch.
    Value::Dictionary stored = decode(secrets_->fetch(service, kAccount)).value_or(Value::Dictionary{});
    credentials->writeInto(stored);
    PropertyList::EncodeResult encoded = PropertyList::encodeBinary(Value(std::move(stored)));
    if (!encoded.error && secrets_->write(service, kAccount, encoded.bytes)) return true;
    // Whatever the store kept before must not outlive a write it refused.
    secrets_->remove(service, kAccount);
    return false;
}
