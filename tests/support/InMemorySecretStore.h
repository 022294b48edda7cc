/*
 * Keeps each secret in a map under its service and account pair. One mutex guards the map and the
 * fail switch, and each method holds it for its whole body, so threads may share a store.
 */
#pragma once

#include "platform/foundation/SecretStore.h"

#include <map>
#include <mutex>
#include <utility>

// The secret store of tests: items in memory, and a switch that makes every write fail.
class InMemorySecretStore : public SecretStore {
  public:
    std::optional<std::string> fetch(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        auto found = items_.find({service, account});
        if (found == items_.end()) return std::nullopt;
        return found->second;
    }
    bool write(const std::string& service, const std::string& account, const std::string& data) override {
        std::lock_guard lock(mutex_);
        // A refused write leaves the value stored earlier under this pair untouched.
        if (failWrites_) return false;
        items_[{service, account}] = data;
        return true;
    }
    bool remove(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        // Erasing a pair that is not stored counts as success too, and the fail switch has no
        // effect here.
        items_.erase({service, account});
        return true;
    }

    void setFailWrites(bool fail) {
        std::lock_guard lock(mutex_);
        failWrites_ = fail;
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> items_;
    bool failWrites_ = false;
};
