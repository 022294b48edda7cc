// The engine's user session: input checks, and what follows a login, sign-up or sign-out.
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ZKLog.h"
#include "sync/ZKTreeItemNetworkStorage.h"
#include "util/StringHelpers.h"
#include "util/Utf8.h"
#include "util/ZKDate.h"

namespace {

constexpr std::size_t kMaximumLength = 250; // UTF-16 units
// Satisfies every rule, so that a reset checks the e-mail alone.
const char* const kPlaceholderPassword = "0123456789";

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    Utf8::forEachCharacter(text, [&](const Utf8::Character& c) { units += c.codePoint > 0xFFFF ? 2 : 1; });
    return units;
}

ZKError inputError(const std::string& message) {
    return ZKError{message, -1, {}};
}

} // namespace

std::optional<ZKError> ZKTreeItemNetworkStorage::errorOfValidateEmail(const std::string& email,
                                                                      const std::string& password) {
    const char* message = nullptr;
    if (isTooLongForAccount(email))
        message = "E-mail is too long.";
    else if (isTooLongForAccount(password))
        message = "Password is too long.";
    else if (!StringHelpers::isValidEmail(email))
        message = "Invalid email address";
    if (!message) return std::nullopt;
    return inputError(Bundle::main().localizedString(message));
}

bool ZKTreeItemNetworkStorage::isTooLongForAccount(std::string_view text) {
    return utf16Length(text) > kMaximumLength;
}

ZKNetworkUserSessionProtocol::Completion ZKTreeItemNetworkStorage::signInCompletion(Completion completion) {
    return
        [this, alive = std::weak_ptr(alive_), completion](bool success, const std::optional<ZKError>& error) {
            if (!alive.lock()) return;
            if (success) userDidSignInValid();
            if (completion) completion(success, success ? std::nullopt : error);
        };
}

void ZKTreeItemNetworkStorage::loginWithEmail(const std::string& email, const std::string& password,
                                              Completion completion) {
    if (auto error = errorOfValidateEmail(email, password)) return completion(false, error);
    serverSide_->loginWithEmail(email, password, signInCompletion(completion));
    signInBegan();
}

void ZKTreeItemNetworkStorage::signUpWithEmail(const std::string& email, const std::string& userName,
                                               const std::string& password, bool subscription,
                                               Completion completion) {
    if (auto error = errorOfValidateEmail(email, password)) return completion(false, error);
    if (isTooLongForAccount(userName)) return completion(false, inputError("Name is too long."));
    if (StringHelpers::doesStringContainSpecialCharacters(userName))
        return completion(false, inputError("Name contains special characters."));
    serverSide_->signUpWithEmail(email, userName, password, subscription, signInCompletion(completion));
    signInBegan();
}

void ZKTreeItemNetworkStorage::resetPasswordWithEmail(const std::string& email, Completion completion) {
    if (auto error = errorOfValidateEmail(email, kPlaceholderPassword)) return completion(false, error);
    serverSide_->resetPasswordWithEmail(email, std::move(completion));
}

void ZKTreeItemNetworkStorage::changePasswordFrom(const std::string& oldPassword,
                                                  const std::string& newPassword, Completion completion) {
    // A change that ends logged out (its login with the new password failed) logs out wholly, so
    // the account row and the next sync see it; unless the user logged out meanwhile and another
    // login may be under way.
    auto ended = [this, alive = std::weak_ptr(alive_), wasLoggedIn = isLogin(),
                  session = serverSide_->sessionGeneration(),
                  completion](bool success, const std::optional<ZKError>& error) {
        if (alive.lock() && wasLoggedIn && !isLogin() && serverSide_->sessionGeneration() == session) {
            logIntoFile("Logout after a password change");
            logOut();
        }
        completion(success, success ? std::nullopt : error);
    };
    serverSide_->changePasswordFrom(oldPassword, newPassword, std::move(ended));
}

// A login the quit cut short completes at the next start without this engine hearing of it; its
// first sync must still choose between this device's tree and the account's. A session still
// running (a sign-up begun while logged in) keeps its own.
void ZKTreeItemNetworkStorage::signInBegan() {
    if (!isLogin()) setDidSyncAfterLastLogin(false);
}

// The password is not kept: nothing reads it, and the account service holds the session.
void ZKTreeItemNetworkStorage::userDidSignInValid() {
    saveLastSaveOrLoadUserActionDate();
    setDidSyncAfterLastLogin(false);
    Scheduler::main().postDelayed(kSynchronizeAfterLoginDelay, [this, alive = std::weak_ptr(alive_)] {
        if (alive.lock()) synchronize();
    });
    NotificationCenter::defaultCenter().post(kUserSessionStatusDidUpdateNotification);
    if (delegate_) delegate_->treeItemUserDidLoginSignUp(*this);
}

void ZKTreeItemNetworkStorage::logOut() {
    serverSide_->logOut();
    serverSideDidLogOut();
}

void ZKTreeItemNetworkStorage::serverSideDidLogOut() {
    cache_.cutLastLoadedVersions();
    userDidSignOut();
}

void ZKTreeItemNetworkStorage::userDidSignOut() {
    NotificationCenter::defaultCenter().post(kUserSessionStatusDidUpdateNotification);
    if (delegate_) delegate_->treeItemUserDidSignOut(*this);
}

void ZKTreeItemNetworkStorage::saveLastSaveOrLoadUserActionDate() {
    defaults_.setObjectForKey(Value::date(ZKDate::date()), kLastSaveUserActionDateKey);
    defaults_.synchronize();
    ZKLog::log("TIME_TRACKING::timeIntervalFromLastSave = %lf", timeIntervalFromLastSaveOrLoad());
    setAutoSynchronizationDelay(kSynchronizationTimeInterval);
}

double ZKTreeItemNetworkStorage::timeIntervalFromLastSaveOrLoad() const {
    const Value stored = defaults_.objectForKey(kLastSaveUserActionDateKey);
    return stored.isDate() ? ZKDate::date() - stored.dateValue() : 0;
}
