#pragma once

#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// A defaults domain: a dictionary of property-list values kept in one binary property-list file.
// Every change is saved at once (in a batch, at its end) by a read-merge-write under an advisory
// lock on a file beside it ("<file>.lock"), so instances in several threads or processes on one
// file lose no key; keys this instance changed win over what the file held. `synchronize` also
// reads in what others wrote.
// Reading between saves never blocks on the lock: files are replaced atomically. Thread-safe.
//
// Registered defaults answer for keys the domain does not hold; they are never saved. Observers of
// a key hear each change of its answer, made through this instance or read in by `synchronize`.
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

    // Getters answer the registered default when the key is missing, then none / nullopt / 0 /
    // false when there is none or the value is of another kind.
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
    // Removes every key the domain's file holds, those other instances and processes wrote
    // included; registered defaults stay. Saved at once, as a change is.
    void clear();

    // Saves changes a failed save left pending and reads in what other instances wrote. The error
    // of a failed save or read; unsaved changes stay pending and the next change or call retries.
    // Inside a batch it waits for the batch's end and answers nothing.
    std::optional<ZKError> synchronize();

    // Runs `changes`, and saves what they changed on this thread in one write when they return (or
    // throw): several keys of one event cost one save, and are on disk together or not at all,
    // unless another thread saves the domain meanwhile: other threads' changes are saved at once as
    // always, with what the batch changed so far. A synchronize asked for inside is done then too. A
    // batch inside another joins the outer one. The error of that save or read.
    std::optional<ZKError> performBatch(const std::function<void()>& changes);

    const std::string& path() const { return path_; }

    // ---- Registered defaults and observation --------------------------------------------------
    // Adds to the registered defaults; a key registered again takes the newer value. Observers of
    // a key whose answer this changes are told.
    void registerDefaults(const Value::Dictionary& defaults);

    using Observer = std::function<void(const Value& newValue)>;
    using ObserverToken = std::uint64_t;
    // Calls the handler with the key's new answer whenever the answer changes; with `initial`, also
    // once before returning. Handlers run on the changing thread, outside the lock, and may call
    // back into this instance.
    ObserverToken addObserver(std::string key, Observer handler, bool initial = false);
    void removeObserver(ObserverToken token);

    // Test seam: hard links fail with EPERM, as on a file system that has none, until cleared.
    static void refuseHardLinksForTesting(bool refused);

  private:
    struct Observation {
        std::string key;
        Observer handler;
    };
    using Answers = std::map<std::string, Value, std::less<>>;

    bool change(std::string_view key, Value value);
    std::optional<ZKError> save();
    // Requires mutex_. Saves unless a batch of this thread holds the changes for its end.
    void saveUnlessBatching();
    // Requires mutex_.
    Value answerFor(std::string_view key) const;
    Answers observedAnswers() const;
    // Tells the observers of each key whose answer differs from `before`. Without mutex_.
    void notifyChanges(const Answers& before);

    const std::string path_;
    mutable std::mutex mutex_;
    Value values_; // a dictionary: the file as last read, with this instance's changes
    std::map<std::string, Value, std::less<>> pending_; // keys changed since the last save; none: removed
    bool clearPending_ = false; // the next save starts from an empty domain
    Answers registered_;
    std::map<ObserverToken, Observation> observers_;
    ObserverToken lastToken_ = 0;
};
