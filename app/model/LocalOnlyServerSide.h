#pragma once

#include "sync/ZKAbstractServerSide.h"

// The server side of an installation that names no account service: never logged in, so the sync
// engine keeps the data in its local working copy only. Every account request answers at once
// that there is no service to ask, so no screen waits for an answer that never comes.
class LocalOnlyServerSide final : public ZKAbstractServerSide {
  public:
    using ZKAbstractServerSide::ZKAbstractServerSide;

    // Why nothing that needs the account service happens; the string table's key.
    static constexpr const char* kNoServiceMessage =
        "No account service is set up for this installation, so the data stays on this computer.";

    void loginWithEmail(const std::string&, const std::string&, Completion completion) override;
    void signUpWithEmail(const std::string&, const std::string&, const std::string&, bool,
                         Completion completion) override;
    void resetPasswordWithEmail(const std::string&, Completion completion) override;
    void changePasswordFrom(const std::string&, const std::string&, Completion completion) override;
};
