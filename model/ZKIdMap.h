#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

// Ids viewed in place, each with a small value, in one flat table (open addressing): no
// allocation per entry, one probe for most lookups. For the merge's indexes over every record of a
// tree: the ids must outlive the map and stay as they are; entries are never removed.
template <class T> class ZKIdMap {
  public:
    explicit ZKIdMap(std::size_t expected = 0) { reserve(expected); }

    std::size_t size() const { return size_; }

    void reserve(std::size_t count) {
        std::size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        if (capacity > slots_.size()) rehash(capacity);
    }

    // The value under the id, `value` put there first when the id is new; whether it is new.
    std::pair<T*, bool> tryEmplace(std::string_view id, T value) {
        if (2 * (size_ + 1) > slots_.size()) rehash(2 * slots_.size());
        const std::size_t hash = hashOf(id);
        Slot& slot = slotFor(id, hash);
        if (slot.hash != 0) return {&slot.value, false};
        slot = Slot{id, hash, std::move(value)};
        ++size_;
        return {&slot.value, true};
    }

    T* find(std::string_view id) {
        Slot& slot = slotFor(id, hashOf(id));
        return slot.hash != 0 ? &slot.value : nullptr;
    }
    const T* find(std::string_view id) const { return const_cast<ZKIdMap*>(this)->find(id); }

  private:
    struct Slot {
        std::string_view id;
        std::size_t hash = 0; // 0: empty
        T value{};
    };

    // Never 0, so that 0 marks an empty slot.
    static std::size_t hashOf(std::string_view id) {
        const std::size_t hash = std::hash<std::string_view>{}(id);
        return hash != 0 ? hash : 1;
    }

    // The id's slot, or the empty one where it would go.
    Slot& slotFor(std::string_view id, std::size_t hash) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.hash == 0 || (slot.hash == hash && slot.id == id)) return slot;
        }
    }

    void rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        for (Slot& slot : old)
            if (slot.hash != 0) slotFor(slot.id, slot.hash) = std::move(slot);
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};
