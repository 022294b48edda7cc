#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class ZKTreeItem;

// Where a map's entry finds its id: viewed from its slot, or, in an index of a tree's items keyed
// by their own ids, read from the item, which spares a third of the slot.
template <class T> struct ZKIdMapIdInValue : std::false_type {};
template <> struct ZKIdMapIdInValue<const ZKTreeItem*> : std::true_type {
    static std::string_view idOf(const ZKTreeItem* item); // in ZKTreeItem.cpp
};

// Ids viewed in place, each with a small value, in one flat table (open addressing): no
// allocation per entry, one probe for most lookups. For indexes over every record of a tree: the
// ids must outlive their entries and stay as they are while listed (an index of items: each listed
// under its own id).
template <class T> class ZKIdMap {
  public:
    // Empty maps take no room: a tree has many small lists.
    explicit ZKIdMap(std::size_t expected = 0) {
        if (expected > 0) reserve(expected);
    }

    std::size_t size() const { return size_; }

    void reserve(std::size_t count) {
        // At most three quarters full: short probes in a table that stays small.
        const std::size_t capacity = count + count / 3 + 16;
        if (capacity > slots_.size()) rehash(capacity);
    }

    // The value under the id, `value` put there first when the id is new; whether it is new.
    std::pair<T*, bool> tryEmplace(std::string_view id, T value) {
        return tryEmplace(id, hashOf(id), std::move(value));
    }
    T* find(std::string_view id) { return find(id, hashOf(id)); }
    const T* find(std::string_view id) const { return const_cast<ZKIdMap*>(this)->find(id); }

    // A walk over many ids hashes each a few steps ahead of asking for it and starts loading its
    // slot meanwhile, so that the table's cache misses overlap; these take the hash so made.
    static std::uint32_t hashOf(std::string_view id) {
        // Never 0, so that 0 marks an empty slot.
        const auto hash = std::uint32_t(std::hash<std::string_view>{}(id));
        return hash != 0 ? hash : 1;
    }
    void prefetch(std::uint32_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[homeOf(hash)]);
    }
    std::pair<T*, bool> tryEmplace(std::string_view id, std::uint32_t hash, T value) {
        if (4 * (size_ + 1) > 3 * slots_.size()) reserve(2 * size_);
        Slot& slot = slotFor(id, hash);
        if (slot.hash != 0) return {&slot.value, false};
        if constexpr (kIdInValue)
            slot = Slot{std::move(value), hash};
        else
            slot = Slot{id.data(), std::uint32_t(id.size()), hash, std::move(value)};
        ++size_;
        return {&slot.value, true};
    }

    T* find(std::string_view id, std::uint32_t hash) {
        if (slots_.empty()) return nullptr;
        Slot& slot = slotFor(id, hash);
        return slot.hash != 0 ? &slot.value : nullptr;
    }

    // Removes the entry under the id; false when there is none.
    bool erase(std::string_view id) {
        if (slots_.empty()) return false;
        Slot& found = slotFor(id, hashOf(id));
        if (found.hash == 0) return false;
        // Backward shift: each later entry of the run moves into the hole unless its home slot lies
        // after the hole, so every entry stays reachable from its home without tombstones.
        std::size_t hole = std::size_t(&found - slots_.data());
        for (std::size_t at = next(hole); slots_[at].hash != 0; at = next(at)) {
            const std::size_t home = homeOf(slots_[at].hash);
            const bool staysAfterHole = hole <= at ? hole < home && home <= at : hole < home || home <= at;
            if (staysAfterHole) continue;
            slots_[hole] = std::move(slots_[at]);
            hole = at;
        }
        slots_[hole] = Slot{};
        --size_;
        return true;
    }

  private:
    static constexpr bool kIdInValue = ZKIdMapIdInValue<T>::value;
    struct ViewingSlot {
        const char* id = nullptr;
        std::uint32_t size = 0;
        std::uint32_t hash = 0; // 0: empty
        T value{};
    };
    struct ValueSlot {
        T value{};
        std::uint32_t hash = 0; // 0: empty
    };
    using Slot = std::conditional_t<kIdInValue, ValueSlot, ViewingSlot>;

    static std::string_view idOf(const Slot& slot) {
        if constexpr (kIdInValue)
            return ZKIdMapIdInValue<T>::idOf(slot.value);
        else
            return std::string_view(slot.id, slot.size);
    }

    std::size_t homeOf(std::uint32_t hash) const { return std::size_t((std::uint64_t(hash) * slots_.size()) >> 32); }
    std::size_t next(std::size_t at) const { return at + 1 == slots_.size() ? 0 : at + 1; }

    // The id's slot, or the empty one where it would go.
    Slot& slotFor(std::string_view id, std::uint32_t hash) {
        for (std::size_t at = homeOf(hash);; at = next(at)) {
            Slot& slot = slots_[at];
            if (slot.hash == 0 || (slot.hash == hash && idOf(slot) == id))
                return slot;
        }
    }

    void rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        // The ids are distinct: each goes to the first empty slot from its home, its id unread.
        for (Slot& slot : old) {
            if (slot.hash == 0) continue;
            std::size_t at = homeOf(slot.hash);
            while (slots_[at].hash != 0)
                at = next(at);
            slots_[at] = std::move(slot);
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};
