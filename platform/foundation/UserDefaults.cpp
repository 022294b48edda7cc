#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

ZKError fileError(const std::string& action, const std::string& path, int errnum) {
    return ZKError{"File", errnum, "Could not " + action + " " + path + ": " + std::strerror(errnum)};
}

// An exclusive advisory lock on "<path>.lock" for the life of the object. flock locks belong to
// the open file, so two instances in one process exclude each other as two processes do.
class FileLock {
  public:
    explicit FileLock(const std::string& path) : path_(path + ".lock") {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error_ = fileError("open", path_, errno);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error_ = fileError("lock", path_, errno);
            break;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const std::optional<ZKError>& error() const { return error_; }

  private:
    std::string path_;
    int fd_ = -1;
    std::optional<ZKError> error_;
};

// The domain as the file holds it: an empty one when the file is missing. `damaged` marks a file
// that exists but is no property-list dictionary.
struct StoredDomain {
    Value values;
    std::optional<ZKError> error;
    bool damaged = false;
};

StoredDomain readDomain(const std::string& path) {
    PropertyList::ReadResult read = PropertyList::readFile(path);
    if (read.missing) return {Value(Value::Dictionary()), {}, false};
    if (read.error) return {{}, read.error, read.error->domain == PropertyList::kErrorDomain};
    if (!read.value->isDictionary())
        return {{},
                ZKError{PropertyList::kErrorDomain, PropertyList::Malformed,
                        path + ": the root is not a dictionary"},
                true};
    return {std::move(*read.value), {}, false};
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::atomic<bool> hardLinksRefused{false};

// The batches this thread runs, outermost first: the domain and whether a synchronize was asked
// for inside.
struct Batch {
    const UserDefaults* domain;
    bool synchronizeAsked;
};
thread_local std::vector<Batch> batches;

Batch* batchOf(const UserDefaults* domain) {
    for (Batch& batch : batches)
        if (batch.domain == domain) return &batch;
    return nullptr;
}

// What a file system answers when it cannot make hard links (vfat, exFAT, some FUSE).
bool linksUnsupported(int errnum) {
    return errnum == EPERM || errnum == EOPNOTSUPP || errnum == ENOSYS || errnum == EMLINK;
}

int linkFile(const std::string& from, const std::string& to) {
    if (hardLinksRefused.load()) return EPERM;
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Keeps the damaged file `path` (what the save replaces: behind a symbolic link, its target) under a
// free name beside `name`, the domain's own: a hard link, so the file also stays where it is. Where
// the file system makes no hard links, the file itself moves there and `movedTo` names the place,
// for a failed save to put it back. Either way a save that failed leaves the file in place; the
// next one finds its copy already kept, or the name free again, and keeps no other.
std::optional<ZKError> setAside(const std::string& path, const std::string& name, std::string& movedTo) {
    auto failed = [&](int errnum) { return fileError("keep a copy of the damaged file", path, errnum); };
    struct stat damaged;
    if (::lstat(path.c_str(), &damaged) != 0)
        return errno == ENOENT ? std::nullopt : std::optional(failed(errno));
    for (int n = 1; n <= 1000; ++n) {
        std::string aside = name + ".unreadable";
        if (n > 1) aside.append("-").append(std::to_string(n));
        const int linked = linkFile(path, aside);
        if (linked == 0 || linked == ENOENT) return std::nullopt;
        struct stat existing;
        const bool taken = ::lstat(aside.c_str(), &existing) == 0;
        if (taken && sameFile(existing, damaged)) return std::nullopt;
        if (taken) continue;
        if (!linksUnsupported(linked)) return failed(linked);
        // Our lock on the domain keeps other savers from taking the free name meanwhile.
        if (::rename(path.c_str(), aside.c_str()) != 0)
            return errno == ENOENT ? std::nullopt : std::optional(failed(errno));
        movedTo = aside;
        return std::nullopt;
    }
    return failed(EEXIST);
}

// Whether the domain's file can hold the entry: the key and the value inside the root dictionary,
// so a key that is not UTF-8 or a value one level short of the depth limit is refused.
bool storable(std::string_view key, const Value& value) {
    Value::Dictionary entry;
    entry.emplace(std::string(key), value);
    return !PropertyList::encodeBinary(Value(std::move(entry))).error;
}

} // namespace

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
    StoredDomain stored = readDomain(path_);
    values_ = stored.error ? Value(Value::Dictionary()) : std::move(stored.values);
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults(Paths::userDefaultsFile());
    return defaults;
}

UserDefaults& UserDefaults::suite(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<UserDefaults>> suites;
    std::lock_guard lock(mutex);
    auto& slot = suites[name];
    if (!slot) slot = std::make_unique<UserDefaults>(Paths::suiteDefaultsFile(name));
    return *slot;
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return answerFor(key);
}

Value UserDefaults::answerFor(std::string_view key) const {
    const Value& stored = values_[key];
    if (!stored.isNone()) return stored;
    auto it = registered_.find(key);
    return it == registered_.end() ? Value() : it->second;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (!value.isText()) return std::nullopt;
    return value.text();
}

bool UserDefaults::boolForKey(std::string_view key) const {
    return objectForKey(key).toBool();
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    return objectForKey(key).toInt64();
}

double UserDefaults::doubleForKey(std::string_view key) const {
    return objectForKey(key).toDouble();
}

std::optional<Value::Array> UserDefaults::arrayForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (!value.isArray()) return std::nullopt;
    return value.array();
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (!value.isDictionary()) return std::nullopt;
    return value.dictionary();
}

bool UserDefaults::setObjectForKey(const Value& value, std::string_view key) {
    return change(key, value);
}

void UserDefaults::setBoolForKey(bool value, std::string_view key) {
    change(key, value);
}

void UserDefaults::setIntegerForKey(std::int64_t value, std::string_view key) {
    change(key, value);
}

void UserDefaults::setDoubleForKey(double value, std::string_view key) {
    change(key, value);
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    change(key, Value());
}

std::optional<ZKError> UserDefaults::synchronize() {
    if (Batch* batch = batchOf(this)) {
        batch->synchronizeAsked = true;
        return std::nullopt;
    }
    const Answers before = observedAnswers();
    std::optional<ZKError> error;
    {
        std::lock_guard lock(mutex_);
        if (!pending_.empty() || clearPending_) {
            error = save();
        } else {
            StoredDomain stored = readDomain(path_);
            if (stored.error)
                error = stored.error;
            else
                values_ = std::move(stored.values);
        }
    }
    notifyChanges(before);
    return error;
}

void UserDefaults::clear() {
    const Answers before = observedAnswers();
    {
        std::lock_guard lock(mutex_);
        values_ = Value(Value::Dictionary());
        pending_.clear();
        clearPending_ = true;
        saveUnlessBatching(); // a failure keeps the clearing pending; synchronize reports it
    }
    notifyChanges(before);
}

std::optional<ZKError> UserDefaults::performBatch(const std::function<void()>& changes) {
    if (batchOf(this)) {
        changes();
        return std::nullopt;
    }
    batches.push_back({this, false});
    // Ends the batch however `changes` leave: what they changed is saved either way.
    auto end = [this] {
        // Batches end in the order opposite to their start: this one is the last.
        const bool synchronizeAsked = batches.back().synchronizeAsked;
        batches.pop_back();
        bool changed;
        {
            std::lock_guard lock(mutex_);
            changed = !pending_.empty() || clearPending_;
        }
        return changed || synchronizeAsked ? synchronize() : std::nullopt;
    };
    try {
        changes();
    } catch (...) {
        end();
        throw;
    }
    return end();
}

bool UserDefaults::change(std::string_view key, Value value) {
    // An entry the file cannot hold would make every later save fail and lose all later changes.
    if (!value.isNone() && !storable(key, value)) return false;
    const Answers before = observedAnswers();
    {
        std::lock_guard lock(mutex_);
        Value::Dictionary& values = values_.mutableDictionary();
        if (auto it = values.find(key); it != values.end()) values.erase(it);
        if (!value.isNone()) values.emplace(std::string(key), value);
        pending_.insert_or_assign(std::string(key), std::move(value));
        saveUnlessBatching(); // a failure keeps the change pending; synchronize reports it
    }
    notifyChanges(before);
    return true;
}

// ---- Registered defaults and observation ------------------------------------------------------

void UserDefaults::registerDefaults(const Value::Dictionary& defaults) {
    const Answers before = observedAnswers();
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : defaults)
            registered_.insert_or_assign(key, value);
    }
    notifyChanges(before);
}

UserDefaults::ObserverToken UserDefaults::addObserver(std::string key, Observer handler, bool initial) {
    ObserverToken token;
    Value answer;
    {
        std::lock_guard lock(mutex_);
        token = ++lastToken_;
        answer = answerFor(key);
        observers_.emplace(token, Observation{std::move(key), handler});
    }
    if (initial) handler(answer);
    return token;
}

void UserDefaults::removeObserver(ObserverToken token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

UserDefaults::Answers UserDefaults::observedAnswers() const {
    std::lock_guard lock(mutex_);
    Answers answers;
    for (const auto& [token, observation] : observers_)
        answers.try_emplace(observation.key, answerFor(observation.key));
    return answers;
}

void UserDefaults::notifyChanges(const Answers& before) {
    struct Call {
        ObserverToken token;
        std::string key;
        Observer handler;
        Value value;
    };
    std::vector<Call> calls;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, observation] : observers_) {
            auto old = before.find(observation.key);
            if (old == before.end()) continue; // added meanwhile: it saw the answer it started with
            Value now = answerFor(observation.key);
            if (!(now == old->second))
                calls.push_back({token, observation.key, observation.handler, std::move(now)});
        }
    }
    for (const auto& call : calls) {
        {
            // An earlier handler may have removed this observer, or changed the answer again: the
            // change that did so tells of the newer answer, so this older one is not told at all.
            std::lock_guard lock(mutex_);
            if (!observers_.contains(call.token) || !(answerFor(call.key) == call.value)) continue;
        }
        call.handler(call.value);
    }
}

void UserDefaults::saveUnlessBatching() {
    if (!batchOf(this)) save();
}

// Requires mutex_.
std::optional<ZKError> UserDefaults::save() {
    FileLock lock(path_);
    if (lock.error()) return lock.error();
    StoredDomain stored = readDomain(path_);
    if (stored.error && !stored.damaged) return stored.error; // unreadable now; never replace it blindly
    std::string movedAside;
    // A save through a symbolic link replaces the link's target: that is the file to keep.
    const std::string replaced = AtomicFile::replacedFile(path_);
    if (stored.damaged) {
        if (auto error = setAside(replaced, path_, movedAside)) return error;
        stored.values = values_; // the last state we know, changes included
    }
    if (clearPending_) stored.values = Value(Value::Dictionary());
    Value::Dictionary& merged = stored.values.mutableDictionary();
    for (const auto& [key, value] : pending_) {
        if (value.isNone())
            merged.erase(key);
        else
            merged.insert_or_assign(key, value);
    }
    if (auto error = PropertyList::writeBinaryFile(path_, stored.values)) {
        // Back only where the write left no file: a failure after the rename leaves the new one in place.
        struct stat written;
        if (!movedAside.empty() && ::lstat(replaced.c_str(), &written) != 0 && errno == ENOENT)
            ::rename(movedAside.c_str(), replaced.c_str()); // kept again by the next save
        return error;
    }
    values_ = std::move(stored.values);
    pending_.clear();
    clearPending_ = false;
    return std::nullopt;
}

void UserDefaults::refuseHardLinksForTesting(bool refused) {
    hardLinksRefused.store(refused);
}
