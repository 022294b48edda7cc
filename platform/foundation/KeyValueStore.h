#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A small key-value store shared by the user's devices: a device that changed the cloud copy notes
// the time in it, and the shell watches it for other devices' notes. The desktop has no such
// service: NullKeyValueStore keeps the values in memory only and never reports a change.
class KeyValueStore {
  public:
    // One change from outside.
    struct Change {
        // Why: 0 a change on the server, 1 the first sync, 2 over quota, 3 another account.
        std::optional<std::int64_t> reason;
        std::vector<std::string> changedKeys;
    };
    virtual ~KeyValueStore() = default;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    // The text stored under the key; nullopt when there is none.
    virtual std::optional<std::string> stringForKey(const std::string& key) const = 0;
    // Hands the changes to the service.
    virtual void synchronize() = 0;
    // Calls the handler, on any thread, on each change from another device; an empty handler stops
    // observing.
    virtual void observeExternalChanges(std::function<void(const Change&)> handler) = 0;
};

class NullKeyValueStore final : public KeyValueStore {
  public:
    void setString(const std::string& key, const std::string& value) override;
    std::optional<std::string> stringForKey(const std::string& key) const override;
    void synchronize() override;
    void observeExternalChanges(std::function<void(const Change&)>) override {}
    int synchronizations() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
    int synchronizations_ = 0;
};
