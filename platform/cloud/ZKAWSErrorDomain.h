#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ZKError.h"

#include <string>

// The error domain of the account client and of the object-store transfers.
inline constexpr char ZKAWSErrorDomain[] = "ZKAWSErrorDomain";

// The account client's answer to a password change that the service made but whose login with the
// new password failed: the client is logged out.
inline constexpr long kZKAWSPasswordChangedLoginFailed = 20;

// The message is shown in the user's language when the string tables have it.
inline ZKError makeZKAWSError(long code, const std::string& message) {
    return ZKError{ZKAWSErrorDomain, code, Bundle::main().localizedString(message)};
}
