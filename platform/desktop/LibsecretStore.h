#pragma once

#include "platform/foundation/SecretStore.h"

// The user's Secret Service (the login keyring) through libsecret: one generic item per service and
// account, its bytes stored as a binary secret. Every call blocks until the service answers.
class LibsecretStore : public SecretStore {
  public:
    std::optional<std::string> fetch(const std::string& service, const std::string& account) override;
    bool write(const std::string& service, const std::string& account, const std::string& data) override;
    bool remove(const std::string& service, const std::string& account) override;
};
