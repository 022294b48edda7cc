#pragma once

#include <optional>
#include <string>

// One item per (service, account) in the user's secret store: the Secret Service in the app, an
// in-memory fake in tests. Nothing written here ever reaches a file of ours. Thread-safe.
class SecretStore {
  public:
    virtual ~SecretStore() = default;

    // The item's bytes; none when there is no item or it cannot be read.
    virtual std::optional<std::string> fetch(const std::string& service, const std::string& account) = 0;
    // Replaces the item; false when the store refused it (nothing is kept then).
    virtual bool write(const std::string& service, const std::string& account, const std::string& data) = 0;
    // False when an item could not be removed; a missing item counts as removed.
    virtual bool remove(const std::string& service, const std::string& account) = 0;
};
