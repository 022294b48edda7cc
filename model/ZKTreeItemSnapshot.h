#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ZKTreeItemClass;

// What an item stores, frozen: its class, id, stored values and the frozen forms of its held
// items and children. A node never changes, so a writer on another thread may encode it while
// the live tree goes on changing; a live item keeps its node until its stored state changes, so
// successive snapshots share every node whose subtree did not change (ZKTreeItem::snapshot).
//
// A node is kept per live item, so it is one allocation of a few dozen bytes over what it holds:
// a short header, its children, held items and other values, then its id and plain values packed
// as bytes (numbers and dates as their bytes, text as its length and bytes, a UUID text in the
// usual 36-character form of one letter case as its 16 bytes). Data, arrays and dictionaries stay
// Values, which share their contents with the live item's.
class ZKTreeItemSnapshot {
    struct Key {
        explicit Key() = default;
    };

  public:
    using Ptr = std::shared_ptr<const ZKTreeItemSnapshot>;

    struct Held {
        std::size_t entry;
        Ptr node;
    };

    // Gathers one node's parts, then makes it. Entries are positions in the class's stored
    // entries, given in ascending order.
    class Builder {
      public:
        Builder(const ZKTreeItemClass& itemClass, std::string_view id);
        // A present stored value that is no item.
        void addValue(std::size_t entry, const Value& value);
        void addHeld(std::size_t entry, Ptr node);
        void reserveChildren(std::size_t count) { children_.reserve(count); }
        void addChild(Ptr child) { children_.push_back(std::move(child)); }
        Ptr build();

      private:
        friend class ZKTreeItemSnapshot;
        const ZKTreeItemClass* itemClass_;
        std::string bytes_;
        std::vector<Value> others_;
        std::vector<Held> held_;
        std::vector<Ptr> children_;
    };

    ZKTreeItemSnapshot(Key, Builder& parts);
    ~ZKTreeItemSnapshot();
    ZKTreeItemSnapshot(const ZKTreeItemSnapshot&) = delete;
    ZKTreeItemSnapshot& operator=(const ZKTreeItemSnapshot&) = delete;

    const ZKTreeItemClass& itemClass() const { return *itemClass_; }
    std::string id() const;
    std::span<const Ptr> children() const { return {childrenData(), childCount_}; }
    // The node of the item held at that entry; null when none is.
    const ZKTreeItemSnapshot* heldAt(std::size_t entry) const;
    // Sets values[entry] for each stored plain value (values has one slot per stored entry).
    void readValues(std::vector<Value>& values) const;

  private:
    const Ptr* childrenData() const { return reinterpret_cast<const Ptr*>(this + 1); }
    const Held* heldData() const { return reinterpret_cast<const Held*>(childrenData() + childCount_); }
    const Value* othersData() const { return reinterpret_cast<const Value*>(heldData() + heldCount_); }
    const char* bytesData() const { return reinterpret_cast<const char*>(othersData() + otherCount_); }

    const ZKTreeItemClass* itemClass_;
    std::uint32_t childCount_;
    std::uint32_t heldCount_;
    std::uint32_t otherCount_;
    std::uint32_t byteCount_;
};
