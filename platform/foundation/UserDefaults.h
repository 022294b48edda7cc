#pragma once

#include "Value.h"
#include "ZKError.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// A defaults domain: a dictionary of property-list values kept in one binary property-list file.
// Every change is saved at once by a read-merge-write under an advisory lock on a file beside it
// ("<file>.lock"), so instances in several threads or processes on one file lose no key; keys this
// instance changed win over what the file held. `synchronize` also reads in what others wrote.
// Reading between saves never blocks on the lock: files are replaced atomically. Thread-safe.
class UserDefaults {
  public:
    // A domain on any file; its folder must exist.
    explicit UserDefaults(std::string path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The process's standard domain (Paths::userDefaultsFile()) and its suite domains
    // (Paths::suiteDefaultsFile(name)), one instance each for the life of the process.
    static UserDefaults& standard();
    static UserDefaults& suite(const std::string& name);

    // Getters answer none / nullopt / 0 / false when the key is missing or holds another kind.
    Value objectForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const; // any number
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<Value::Array> arrayForKey(std::string_view key) const;
    std::optional<Value::Dictionary> dictionaryForKey(std::string_view key) const;

    // Setting none removes the key. An entry the file cannot hold (a tree item, text or a key that
    // is not UTF-8, containers nested past the limit once inside the file) is refused: false from
    // setObjectForKey, and nothing changes.
    bool setObjectForKey(const Value& value, std::string_view key);
    void setBoolForKey(bool value, std::string_view key);
    void setIntegerForKey(std::int64_t value, std::string_view key);
    void setDoubleForKey(double value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Saves changes a failed save left pending and reads in what other instances wrote. The error
    // of a failed save or read; unsaved changes stay pending and the next change or call retries.
    std::optional<ZKError> synchronize();

    const std::string& path() const { return path_; }

  private:
    bool change(std::string_view key, Value value);
    std::optional<ZKError> save();

    const std::string path_;
    mutable std::mutex mutex_;
    Value values_; // a dictionary: the file as last read, with this instance's changes
    std::map<std::string, Value, std::less<>> pending_; // keys changed since the last save; none: removed
};
