#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

// A small key-value store shared by the user's devices, through which a device notes that it
// changed the cloud copy. The desktop has no such service: NullKeyValueStore keeps the values in
// memory only, so nothing reaches another device.
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual std::optional<std::string> string(const std::string& key) const = 0;
    // Hands the changes to the service.
    virtual void synchronize() = 0;
};

class NullKeyValueStore final : public KeyValueStore {
  public:
    void setString(const std::string& key, const std::string& value) override;
    std::optional<std::string> string(const std::string& key) const override;
    void synchronize() override;
    int synchronizations() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
    int synchronizations_ = 0;
};
