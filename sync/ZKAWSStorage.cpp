/*
 * Turns account operations into requests to the account server, maps the answers to errors, and
 * keeps the login whose identity the transfer utility uses. Register, restore, change password and
 * delete go through send(), which fetches on one queue and handles the answer on the main thread.
 * A login only stores credentials and a completion, then refreshes the utility; when the utility
 * asks for an identity, refreshIdentityIdAndToken() obtains it and ends that login. Credentials
 * and the waiting completion are shared between threads under mutex_, and answers are compared
 * with the current login before they change it.
 */
#include "sync/ZKAWSStorage.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/ZKLog.h"
#include "sync/AccountRequestLine.h"
#include "sync/DeviceIdentifier.h"
#include "sync/ZKAWSStorage_p.h"
#include "sync/ZKUserTracker.h"
#include "util/Reachability.h"
#include "util/ZKHelpers.h"

#include <nlohmann/json.hpp>

namespace {

// Serves twice: added to the current time when a token is stored, and as the furthest ahead an
// expiration may lie before tokenNeedsRenewal() distrusts it. Both uses must keep the same value,
// or a token just stored could already count as due for renewal.
constexpr double kTokenLifetime = 82800;

// Past, unreadable (NaN), or further ahead than a token lives (the clock was set back since): renew.
bool tokenNeedsRenewal(const std::optional<double>& expiration) {
    const double now = Clock::now();
    // Written as a negated "inside the range" test because every comparison with NaN is false, so
    // NaN ends up as renew. With now = 1000, an expiration of 83800 is kept, while 1000 and 83801
    // are both renewed.
    return !expiration || !(*expiration > now && *expiration <= now + kTokenLifetime);
}

// False when there is no error, so callers need not test for success first.
bool isOneOf(const std::optional<ZKError>& error, std::initializer_list<long> codes) {
    return error && std::find(codes.begin(), codes.end(), error->code) != codes.end();
}

// Every account request but the identity one runs here, in order; it lives as long as the process,
// so a client destroyed on a handler's thread never joins that thread.
SerialQueue& requestQueue() {
    static SerialQueue& queue = SerialQueue::forProcess("account-requests");
    return queue;
}

// Completions and login changes that follow an answer go through here, since the fetches
// themselves run on other threads.
void postToMain(std::function<void()> task) {
    Scheduler::main().post(std::move(task));
}

// The answer's text for a log line: an identity answer's values are secrets.
std::string loggableAnswer(const std::string& body) {
    // With exceptions turned off, text that is not JSON gives a discarded value instead of
    // throwing. That value is not an object, so plain answers such as "Registered" are logged as
    // they came.
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_object()) return body;
    // The values are replaced in place and the keys stay, so the log still shows which fields
    // arrived: {"Token":"abc"} becomes {"Token":"<redacted>"}.
    for (auto& [key, value] : parsed.items())
        value = "<redacted>";
    return parsed.dump();
}

// The answer compared as a whole with the endpoint's texts; `otherwise` for anything else.
std::optional<ZKError>
matchAnswer(const std::optional<std::string>& body,
            std::initializer_list<std::pair<const char*, std::optional<ZKError>>> answers,
            ZKError otherwise) {
    // No body means the server gave no answer, which is code 0 whatever the endpoint. Callers rely
    // on this to tell a failed connection from a refusal.
    if (!body) return accountError(0);
    // A match must be exact, case and white space included: "Registered" followed by a line break
    // gives `otherwise`. A matched text paired with nullopt is the success answer.
    for (const auto& [text, result] : answers)
        if (*body == text) return result;
    return otherwise;
}

// Passes `error` through unchanged so that a validator can log and return in one expression.
// `format` needs exactly one %s, for the answer's text.
std::optional<ZKError> logged(const char* format, const std::optional<std::string>& body,
                              std::optional<ZKError> error) {
    if (body)
        ZKLog::log(format, loggableAnswer(*body).c_str());
    else
        ZKLog::log("AWS::Unable to connect to auth server.");
    return error;
}

// Code 2, an account that exists already, is kept apart from the general code 3 because
// registerWithUserInfoAndLogin() goes on to log in after it.
std::optional<ZKError> validateRegisterResponse(const std::optional<std::string>& body) {
    return logged("AWS::Auth server response on register: %s", body,
                  matchAnswer(body,
                              {{"Need update", accountError(16)},
                               {"Registered", std::nullopt},
                               {"Already registered", accountError(2)}},
                              accountError(3)));
}

std::optional<ZKError> processRestoreResponse(const std::optional<std::string>& body) {
    return logged("AWS::Auth server response on restore: %s", body,
                  matchAnswer(body,
                              {{"Need update", accountError(16)},
                               {"The password sent by email", std::nullopt},
                               {"No such account", accountError(10)}},
                              accountError(12)));
}

// Unlike the other validators, this one logs only a missing answer, not the text of one that came.
// Texts not listed give code 12 with its own message.
std::optional<ZKError> processChangePasswordResponse(const std::optional<std::string>& body) {
    if (!body) ZKLog::log("AWS::Unable to connect to auth server.");
    return matchAnswer(body,
                       {{"Changed", std::nullopt},
                        {"No such account", accountError(10)},
                        {"Wrong password", accountError(7)}},
                       makeZKAWSError(12, "Unable to change password. Please try again later."));
}

// Code 10 matters to the caller: an account the server no longer knows ends the login here just as
// a deletion does.
std::optional<ZKError> processDeleteAccountResponse(const std::optional<std::string>& body) {
    return logged("AWS::Auth server response on delete acc: %s", body,
                  matchAnswer(body,
                              {{"Deleted", std::nullopt},
                               {"No such account", accountError(10)},
                               {"Wrong password", accountError(7)}},
                              accountError(11)));
}

} // namespace

// Construction takes two steps because the utility's delegate is a shared pointer to the storage,
// which does not exist until the constructor has returned.
std::shared_ptr<ZKAWSStorage> ZKAWSStorage::create(ZKAWSConfiguration configuration,
                                                   std::shared_ptr<SecretStore> secrets) {
    std::shared_ptr<ZKAWSStorage> storage(new ZKAWSStorage(std::move(configuration), std::move(secrets)));
    storage->privateTransferUtility_ = AWSS3CPPTransferUtility::create(storage->configuration_.identityPoolId,
                                                                       false, storage->configuration_.cloud);
    storage->privateTransferUtility_->setDelegate(storage);
    const ZKAWSConfiguration& settings = storage->configuration_;
    ZKUserTracker::instance().setServer(
        {settings.accountHost, settings.accountToken, settings.caFile, settings.requestTimeoutSeconds});
    // Comes last, so that the utility has its delegate before the queued refresh can run.
    // Credentials kept from an earlier run are thereby put to use without a new login.
    storage->refreshTransferUtility();
    return storage;
}

ZKAWSStorage::ZKAWSStorage(ZKAWSConfiguration configuration, std::shared_ptr<SecretStore> secrets)
    : configuration_(std::move(configuration)), secrets_(std::move(secrets)) {}

ZKAWSStorage::~ZKAWSStorage() = default;

// Returns a copy made under the lock, so a concurrent setProductName() cannot change the text
// while a caller reads it. Until a name is set, the application's own name is used.
std::string ZKAWSStorage::productName() const {
    std::lock_guard lock(mutex_);
    return productName_ ? *productName_ : Bundle::main().appName();
}

void ZKAWSStorage::setProductName(std::string name) {
    std::lock_guard lock(mutex_);
    productName_ = std::move(name);
}

// ----- Requests -----

std::optional<std::string> ZKAWSStorage::loginUrl(const ZKAWSCredentials& credentials) const {
    using namespace AccountRequestLine;
    std::optional<std::string> url =
        start(configuration_.accountHost, "/aws/account/identity.php", configuration_.accountToken);
    // Each step hands the optional on to the next, so one result at the end tells whether a line
    // could be built. The login sends the stored password hash; the password itself is not among
    // the credentials.
    url = addParamTo(url, "email", credentials.email);
    url = addParamTo(url, "hash", credentials.pswdHash);
    url = addParamTo(url, "pool", configuration_.identityPoolId);
    url = addParamTo(url, "provider", configuration_.providerName);
    url = addParamTo(url, "bid", Bundle::main().bundleIdentifier());
    url = addParamTo(url, "did", deviceIdentifier());
    url = addParamTo(url, "appv", appVersion());
    return url;
}

std::optional<std::string> ZKAWSStorage::registerUrlWithUI(const ZKAWSUserInfo& info) const {
    using namespace AccountRequestLine;
    std::optional<std::string> url =
        start(configuration_.accountHost, "/aws/account/rgr.php", configuration_.accountToken);
    // The name is sent only with a subscription; otherwise the parameter is still present but
    // empty.
    url = addParamTo(url, "name", info.subscribe() ? info.name() : "");
    url = addParamTo(url, "email", info.email());
    url = addParamTo(url, "hash", info.pswdHash().value_or(""));
    url = addParamTo(url, "cntry", countryCode());
    // The same choice goes out in two forms: a subscriber gives "1" here and "yes" in the next
    // parameter, anyone else "0" and "no".
    url = addParamTo(url, "sbscrbd", info.subscribe() ? "1" : "0");
    url = addParamTo(url, "sbsc", info.subscribe() ? "yes" : "no");
    url = addParamTo(url, "did", deviceIdentifier());
    url = addParamTo(url, "bid", Bundle::main().bundleIdentifier());
    url = addParamTo(url, "tzt", timeZoneHours());
    url = addParamTo(url, "tzn", timeZoneName());
    url = addParamTo(url, "pro", "0");
    url = addParamTo(url, "appv", appVersion());
    return url;
}

std::optional<std::string> ZKAWSStorage::restoreUrlWithEmail(const std::string& email) const {
    using namespace AccountRequestLine;
    // The address takes a detour through ZKAWSUserInfo so that it is sent in the form that class
    // keeps, as it is for registration.
    ZKAWSUserInfo normalised;
    normalised.setEmail(email);
    std::optional<std::string> url =
        start(configuration_.accountHost, "/aws/account/restore.php", configuration_.accountToken);
    url = addParamTo(url, "product", configuration_.productID);
    url = addParamTo(url, "email", normalised.email());
    url = addParamTo(url, "pn", productName());
    url = addParamTo(url, "bid", Bundle::main().bundleIdentifier());
    url = addParamTo(url, "appv", appVersion());
    return url;
}

std::optional<std::string> ZKAWSStorage::urlToChangePassword(const ZKAWSUserInfo& info,
                                                             const std::string& newPassword) const {
    // Gives no line when the e-mail, the old hash or the new password is empty, which the caller
    // reports as code 13. The check also guarantees that the old hash dereferenced below is
    // present.
    if (info.email().empty() || info.pswdHash().value_or("").empty() || newPassword.empty())
        return std::nullopt;
    using namespace AccountRequestLine;
    // A second user info serves only to hash the new password by the same rule as the old one, so
    // that the server can compare later logins with it.
    ZKAWSUserInfo changed;
    changed.setPassword(newPassword);
    std::optional<std::string> url =
        start(configuration_.accountHost, "/aws/account/chpswd.php", configuration_.changePasswordToken);
    url = addParamTo(url, "bid", Bundle::main().bundleIdentifier());
    url = addParamTo(url, "email", info.email());
    url = addParamTo(url, "ohash", *info.pswdHash());
    url = addParamTo(url, "nhash", *changed.pswdHash());
    return url;
}

// Built from the stored credentials, not from anything the caller passes, so only the account
// logged in on this device can be named. Without a login there is no line.
std::optional<std::string> ZKAWSStorage::urlToDeleteAccount() {
    auto credentials = currnetCredentials();
    if (!credentials) return std::nullopt;
    using namespace AccountRequestLine;
    std::optional<std::string> url =
        start(configuration_.accountHost, "/aws/account/urgr.php", configuration_.deleteAccountToken);
    url = addParamTo(url, "bid", Bundle::main().bundleIdentifier());
    url = addParamTo(url, "email", credentials->email);
    url = addParamTo(url, "hash", credentials->pswdHash);
    return url;
}

// Returns only once the answer is there or the request has failed, so it belongs on a background
// thread. A failed connection gives nullopt.
std::optional<std::string> ZKAWSStorage::fetch(const std::string& url) const {
    return AccountRequestLine::fetch(url, configuration_.caFile, configuration_.requestTimeoutSeconds);
}

// Runs `handler` on the main thread, with nullopt when no answer came. If the storage is destroyed
// first, the handler is dropped, and with it the completion it carries.
void ZKAWSStorage::send(
    const std::string& url, const char* logFormat,
    std::function<void(ZKAWSStorage& self, const std::optional<std::string>& body)> handler) {
    ZKLog::log(logFormat, AccountRequestLine::redacted(url).c_str());
    // Holds the storage weakly while waiting in the queue, so pending requests do not prolong its
    // life. A request whose storage is gone by its turn is not sent at all.
    requestQueue().async([weak = weak_from_this(), url, handler] {
        std::optional<std::string> body;
        if (auto self = weak.lock())
            body = self->fetch(url);
        else
            return;
        // The strong reference taken for the fetch has ended by now, so the main thread has to
        // lock again before it may use the storage.
        postToMain([weak, body, handler] {
            if (auto self = weak.lock()) handler(*self, body);
        });
    });
}

// Judges an identity answer and, if it is usable, stores the identity, token and account id in the
// login it was requested for. Returns nullopt only after the store has succeeded.
std::optional<ZKError> ZKAWSStorage::processUpdateTokenResponse(const std::optional<std::string>& body,
                                                                const ZKAWSCredentials& requested) {
    auto error = logged("AWS::Auth server response on login: %s", body,
                        matchAnswer(body,
                                    {{"Need update", accountError(16)},
                                     {"Invalid email", accountError(6)},
                                     {"Invalid password", accountError(7)}},
                                    accountError(8)));
    // Held from the comparison to the store, so that no logout or other login can slip in between
    // and be overwritten with this answer's identity.
    std::lock_guard lock(mutex_);
    auto credentials = currentCredentialsLocked();
    // Logged out, or into another account, while the request ran: the answer is not this login's.
    if (!sameLogin(credentials, requested)) return accountError(9);
    // A successful answer is JSON and matches none of the texts above, so it arrives here as code
    // 8. Every other code is final; that includes code 0, which is why the body can be
    // dereferenced below.
    if (!error || error->code != 8) return error;
    nlohmann::json answer = nlohmann::json::parse(*body, nullptr, false);
    // A missing key, a value that is not a string and an answer that is not an object all give an
    // empty string, so one test covers every malformed answer.
    auto field = [&answer](const char* key) {
        return answer.is_object() && answer.contains(key) && answer[key].is_string()
                   ? answer[key].get<std::string>()
                   : std::string();
    };
    std::string identityId = field("IdentityId"), token = field("Token"), accountId = field("AccountId");
    // All three fields are needed; with one missing, code 8 stands and the stored credentials keep
    // their old values.
    if (identityId.empty() || token.empty() || accountId.empty()) return error;
    credentials->identityId = identityId;
    credentials->token = token;
    credentials->accountId = accountId;
    // Counted from the moment the answer is handled, by this device's clock, the same clock that
    // tokenNeedsRenewal() reads.
    credentials->tokenExpiration = Clock::now() + kTokenLifetime;
    if (!storeCredentialsLocked(credentials)) return makeZKAWSError(9, kCredentialsNotStoredText);
    return std::nullopt;
}

// ----- Login and the identity's life -----

std::optional<ZKError> ZKAWSStorage::updateToken(const ZKAWSCredentials& credentials) {
    std::optional<std::string> url = loginUrl(credentials);
    if (!url) return std::nullopt;
    ZKLog::log("AWS::Login URL: %s", AccountRequestLine::redacted(*url).c_str());
    std::optional<ZKError> error = processUpdateTokenResponse(fetch(*url), credentials);
    if (error)
        ZKLog::log("AWS::Unable to update access token::%s",
                   loggableError(error, credentials.identityId).c_str());
    else
        ZKLog::log("AWS::Access token updated successfully.");
    return error;
}

// Answers the utility's request for an identity and, if a login is waiting, ends it with the same
// result. A token still valid is handed out without a request. The utility gets its answer first,
// then the login's completion is posted.
void ZKAWSStorage::refreshIdentityIdAndToken(IdentityCompletion completion) {
    std::optional<ZKError> error;
    std::optional<ZKAWSCredentials> credentials;
    Completion pending;
    {
        // Taken with the credentials it belongs to: a refresh queued before a login must not answer it.
        std::lock_guard lock(mutex_);
        credentials = currentCredentialsLocked();
        pending = std::move(loginCompletionBlock_);
        // A moved-from std::function has no specified content, so it is emptied explicitly;
        // otherwise a later refresh could take it for a login still waiting.
        loginCompletionBlock_ = nullptr;
    }
    // Only the login read above is renewed: one made since asks for its own identity.
    if (credentials && tokenNeedsRenewal(credentials->tokenExpiration)) error = updateToken(*credentials);
    const std::optional<ZKAWSCredentials> requested = credentials;
    // Read again because updateToken() wrote to the stored login, and because a logout may have
    // come meanwhile. Two empty strings tell the utility that there is no identity to use.
    credentials = currnetCredentials();
    if (error || !credentials)
        completion({}, {});
    else
        completion(credentials->identityId, credentials->token);
    if (pending && !error && !credentials) error = accountError(9); // logged out before it ran
    callLoginCompletionBlock(std::move(pending), error, requested);
}

// With a completion waiting, the refresh belonged to a login, and a failure removes that login.
// Without one it was a renewal in the background, where endFailedRenewal() decides whether the
// login survives.
void ZKAWSStorage::callLoginCompletionBlock(Completion pending, std::optional<ZKError> error,
                                            const std::optional<ZKAWSCredentials>& requested) {
    if (!pending) {
        endFailedRenewal(error);
        return;
    }
    const std::string identity = requested ? requested->identityId : std::string();
    // Codes 0, 6, 7 and 16 reach the caller as they are. Code 9 keeps its own text, such as the
    // one about credentials not stored, and the rest is reduced to a plain 9: an unusable identity
    // answer, code 8, reads as 9.
    if (error && !isOneOf(error, {0, 6, 7, 16})) {
        ZKLog::log("AWS::Login Error: %s", loggableError(error, identity).c_str());
        error = error->code == 9 ? *error : accountError(9);
    }
    postToMain([weak = weak_from_this(), pending, error, requested, identity] {
        if (auto self = weak.lock(); self && error) {
            // A login made since the failed one stays.
            if (!requested || sameLogin(self->currnetCredentials(), *requested))
                self->setCurrnetCredentials(std::nullopt);
            ZKLog::log("AWS::Login Error: %s", loggableError(error, identity).c_str());
        } else if (!error) {
            ZKLog::log("AWS::Login successful.");
        }
        // Called even when the storage is gone by now. The failed credentials are removed before
        // it, so a completion that asks isLoggedIn() sees the final state.
        pending(error);
    });
}

void ZKAWSStorage::endFailedRenewal(const std::optional<ZKError>& error) {
    // Only a refused e-mail, a refused password or a required update ends the login. After a lost
    // connection or an unusable answer the user stays logged in, and a later refresh tries again.
    if (!isOneOf(error, {6, 7, 16})) return;
    logout();
    // The logout has already taken place when observers hear of the required update; they are
    // called on the main thread.
    if (error->code == 16)
        postToMain([weak = weak_from_this()] {
            if (auto self = weak.lock())
                NotificationCenter::defaultCenter().post("ZKAWSNeedUpdate", self.get());
        });
}

void ZKAWSStorage::refreshTransferUtility() {
    // Always queued: a refresh inside the utility's own request for an identity would re-enter it.
    AWSS3CPPTransferUtility::syncQueue().async([utility = privateTransferUtility_] { utility->refresh(); });
}

// Success is not known when this returns: the queued refresh makes the utility ask for an
// identity, and that request ends the login. The completion gets the outcome.
void ZKAWSStorage::loginWithUserInfo(const ZKAWSUserInfo& info, Completion completion) {
    // A login still waiting for its identity does not count as logged in, so a second attempt
    // passes here and replaces the first.
    if (isLoggedIn()) return deliver(completion, accountError(4));
    if (!Reachability::checkReachabilityWithMessage(false)) return deliver(completion, accountError(1));
    ZKUserTracker::instance().performRequestsFromQueue();
    Completion replaced;
    {
        std::lock_guard lock(mutex_);
        // Credentials and completion are set under one lock because the refresh takes them as a
        // pair. If the credentials cannot be stored, an earlier login's completion stays in place.
        if (!storeCredentialsLocked(ZKAWSCredentials::credentialsWithUserInfo(info))) {
            ZKLog::log("AWS::Login Error: %s", kCredentialsNotStoredText);
            return deliver(completion, makeZKAWSError(9, kCredentialsNotStoredText));
        }
        replaced = std::move(loginCompletionBlock_);
        loginCompletionBlock_ = std::move(completion);
    }
    // Called after the lock is released, so that a completion does not run while mutex_ is held.
    deliver(replaced, accountError(9)); // a login started over ends the earlier one
    refreshTransferUtility();
}

// With `andLogin`, both a new account and one already registered lead on to a login, so
// registering again with the right password simply logs in. Without it, code 2 is returned as an
// error.
void ZKAWSStorage::registerWithUserInfoAndLogin(const ZKAWSUserInfo& info, bool andLogin,
                                                Completion completion) {
    if (!Reachability::checkReachabilityWithMessage(false)) return deliver(completion, accountError(1));
    send(*registerUrlWithUI(info), "AWS::Register URL: %s",
         [info, andLogin, completion,
          requested = currnetCredentials()](ZKAWSStorage& self, const std::optional<std::string>& body) {
             std::optional<ZKError> error = validateRegisterResponse(body);
             const std::optional<ZKAWSCredentials> now = self.currnetCredentials();
             if (!andLogin || (error && error->code != 2)) {
                 if (completion) completion(error);
             } else if (now && !sameSession(now, requested)) {
                 // The user logged into an account while the request ran: that login stays.
                 if (completion) completion(accountError(4));
             } else {
                 // Needed first, because loginWithUserInfo() refuses with code 4 while an account
                 // is logged in.
                 self.logout();
                 // Must follow logout(), which clears this flag.
                 self.accountIsJustRegistered_ = true;
                 self.loginWithUserInfo(info, completion);
             }
         });
}

void ZKAWSStorage::restorePasswordToEmail(const std::string& email, Completion completion) {
    if (!Reachability::checkReachabilityWithMessage(false)) return deliver(completion, accountError(1));
    send(*restoreUrlWithEmail(email), "AWS::Restore URL: %s",
         [completion](ZKAWSStorage&, const std::optional<std::string>& body) {
             std::optional<ZKError> error = processRestoreResponse(body);
             if (completion) completion(error);
         });
}

// A change the server accepts is followed by a logout and a login with the new password, since the
// stored hash is the old one. The completion then waits for that login.
void ZKAWSStorage::changePasswordForUserToPassword(ZKAWSUserInfo info, const std::string& newPassword,
                                                   Completion completion) {
    if (!Reachability::checkReachabilityWithMessage(false)) return deliver(completion, accountError(1));
    std::optional<std::string> url = urlToChangePassword(info, newPassword);
    if (!url) {
        if (completion)
            completion(
                makeZKAWSError(13, "Not all required params specified (email, old password, new password)."));
        return;
    }
    send(*url, "AWS::Change password URL: %s",
         [info, newPassword, completion, requested = currnetCredentials()](
             ZKAWSStorage& self, const std::optional<std::string>& body) mutable {
             std::optional<ZKError> error = processChangePasswordResponse(body);
             // Changed, but the user has left that login since: whoever is logged in now stays.
             if (error || !sameSession(self.currnetCredentials(), requested)) {
                 if (completion) completion(error);
                 return;
             }
             self.logout();
             info.setPassword(newPassword);
             // The change is made whatever the login answers: a failed one must not read as a
             // password left as it was.
             self.loginWithUserInfo(
                 info, [weak = self.weak_from_this(), completion](const std::optional<ZKError>& loginError) {
                     // Refused as too old an app: the update is still offered.
                     if (auto owner = weak.lock(); owner && isOneOf(loginError, {16}))
                         NotificationCenter::defaultCenter().post("ZKAWSNeedUpdate", owner.get());
                     // Every login failure becomes the one code that says the password did change,
                     // so the caller must not offer the old password again.
                     if (completion)
                         completion(loginError ? std::optional(accountError(kZKAWSPasswordChangedLoginFailed))
                                               : std::nullopt);
                 });
         });
}

void ZKAWSStorage::deleteAccountRegDataWithCompletion(Completion completion) {
    std::optional<std::string> url = urlToDeleteAccount();
    if (!url) {
        if (completion)
            completion(makeZKAWSError(13, "Not all required params specified, cancel delete account"));
        return;
    }
    send(*url, "AWS::Delete account URL: %s",
         [completion, requested = currnetCredentials()](ZKAWSStorage& self,
                                                        const std::optional<std::string>& body) {
             std::optional<ZKError> error = processDeleteAccountResponse(body);
             // Code 10 ends the login too, as there is no account left to use, but it is still
             // passed to the completion as an error.
             if ((!error || error->code == 10) && sameSession(self.currnetCredentials(), requested))
                 self.logout();
             if (completion) completion(error);
         });
}

// Credentials go before the refresh, so that the utility, asking again, finds no login and
// receives an empty identity. A login still waiting at that point is ended there with code 9.
void ZKAWSStorage::logout() {
    setCurrnetCredentials(std::nullopt);
    {
        std::lock_guard lock(mutex_);
        confirmedWithoutObject_.clear();
    }
    accountIsJustRegistered_ = false;
    refreshTransferUtility();
    ZKLog::log("AWS::Logged out");
}

// Credentials alone are not enough: they are stored at the start of a login, while the identity
// arrives with the server's answer. An expired token does not count as logged out, since it is
// renewed on the next request.
bool ZKAWSStorage::isLoggedIn() {
    auto credentials = currnetCredentials();
    return credentials && !credentials->identityId.empty();
}

// Compares hashes on the device, without asking the server. The e-mail is left empty because only
// the password's hash is wanted.
bool ZKAWSStorage::isPasswordValid(const std::string& password) {
    if (password.empty() || !isLoggedIn()) return false;
    auto credentials = currnetCredentials();
    auto hash = ZKAWSUserInfo::uiWithEmailPwd("", password).pswdHash();
    // The login is checked again because it may have ended between the two reads. The comparison
    // takes the same time wherever the hashes first differ.
    return credentials && hash && constantTimeEquals(*hash, credentials->pswdHash);
}

// Like accountHash() and accountId(), reads the stored credentials even while a login awaits its
// identity, so a value here does not mean that isLoggedIn() is true.
std::optional<std::string> ZKAWSStorage::accountEmail() {
    auto credentials = currnetCredentials();
    return credentials ? std::optional(credentials->email) : std::nullopt;
}

std::optional<std::string> ZKAWSStorage::accountHash() {
    auto credentials = currnetCredentials();
    return credentials ? std::optional(credentials->pswdHash) : std::nullopt;
}

std::optional<std::string> ZKAWSStorage::accountId() {
    auto credentials = currnetCredentials();
    return credentials ? std::optional(credentials->accountId) : std::nullopt;
}
