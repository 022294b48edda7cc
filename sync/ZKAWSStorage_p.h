#pragma once

#include "platform/cloud/ZKAWSErrorDomain.h"
#include "platform/foundation/Scheduler.h"
#include "sync/ZKAWSCredentials.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Details the account client's source files share.

// The account client's errors: the code with its first message text; codes with a second text
// take it from the caller.
inline ZKError accountError(long code) {
    static const char* const texts[] = {
        "Unable to connect to auth server.",
        "No internet connection. Please check your internet connection and try again.",
        "The email address you have entered is already registered.",
        "Error during registration, registration failed.",
        "You are already logged in.",
        "You are not logged in.",
        "Invalid Email.",
        "Invalid Password.",
        "Unable to refresh access token.",
        "Error during login, login failed.",
        "No such account is registered. Please check your email address.",
        "Unable to delete account. Please try again later.",
        "Unable to restore password. Please try again later.",
        "Invalid operation parameters.",
        "No data exists on the server side at the specified location.",
        "Not configured access to the public storage.",
        "Need Update.",
        "Unable to configure S3 client",
        "Failed to open file for writing.",
        "Failed to write data to file.",
        "Your password has been changed. Please log in with the new password.",
    };
    return makeZKAWSError(code, texts[code]);
}

// An error's text for a log line. A service's message may name the identity id, a secret (the
// resource it refused, the identity it does not know): every mention of it is masked.
inline std::string loggableError(const std::optional<ZKError>& error, const std::string& identityId) {
    if (!error) return {};
    std::string text = error->message;
    static constexpr std::string_view mask = "<redacted>";
    if (identityId.empty()) return text;
    for (auto at = text.find(identityId); at != std::string::npos;
         at = text.find(identityId, at + mask.size()))
        text.replace(at, identityId.size(), mask);
    return text;
}

inline bool sameLogin(const std::optional<ZKAWSCredentials>& current, const ZKAWSCredentials& requested) {
    return current && current->email == requested.email && current->pswdHash == requested.pswdHash;
}

// Whether the login now is the one a request began under (none then: none now). An answer that
// comes after the user logged out and into another account is not that account's to act on.
inline bool sameSession(const std::optional<ZKAWSCredentials>& now,
                        const std::optional<ZKAWSCredentials>& then) {
    return then ? sameLogin(now, *then) : !now;
}

inline constexpr char kDeletingAccountText[] =
    "No such account is registered. Maybe account is in process of deleting.";
// The secret store refused the credentials: nothing of the login is kept.
inline constexpr char kCredentialsNotStoredText[] = "Unable to keep the login: the secret store refused it.";

// Queues a completion's call onto the main thread: it never runs inside the call that asked.
template <typename Completion, typename... Values>
void deliver(const Completion& completion, Values... values) {
    if (completion) Scheduler::main().post([completion, values...] { completion(values...); });
}
