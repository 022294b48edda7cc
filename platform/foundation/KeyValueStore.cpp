/*
 * Keeps the strings in a map guarded by one mutex; synchronizing sends nothing and merely counts
 * the calls.
 */
#include "platform/foundation/KeyValueStore.h"

void NullKeyValueStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

std::optional<std::string> NullKeyValueStore::stringForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    // The copy is made while the lock is still held, so a later setString cannot change it.
    return found->second;
}

void NullKeyValueStore::synchronize() {
    std::lock_guard lock(mutex_);
    ++synchronizations_;
}

int NullKeyValueStore::synchronizations() const {
    std::lock_guard lock(mutex_);
    return synchronizations_;
}
