#pragma once

#include "model/ZKTreeItem.h"

#include <cstdint>
#include <string>
#include <unordered_map>

// What a change made apart (a merge on a copy of the live tree) did to the tree, by id, so that
// the live tree can be brought to the result by visiting only what changed: a tree of every record
// takes a change of a few of them in time that grows with the lists holding them, not the tree.
class ZKTreeItemChanges {
  public:
    // Compares `after` with `before`, the copy it was made from: every item (children and held
    // items) whose stored values differ, that is new, or below which something changed. Neither
    // tree may be live: it runs on any thread.
    ZKTreeItemChanges(const ZKTreeItem& before, const ZKTreeItem& after);

    bool isEmpty() const { return changed_.empty(); }

    // Makes `live`, which stores what `before` stored, store what `after` stores, silently
    // (loading): unchanged items are left as they are, changed ones are written in place and keep
    // their identity wherever an item of the same id and class is in the live tree (moved items
    // included), and new ones are copies; then each item whose list was visited hears
    // treeItemDidConfigure. `after` is only read, so it may be freed elsewhere.
    void applyTo(ZKTreeItem& live, const ZKTreeItem& after) const;

  private:
    enum Flag : std::uint8_t { OwnValues = 1, Below = 2, New = 4 };
    // The changed ids; an id absent here is an item whose whole subtree is as it was.
    std::unordered_map<std::string, std::uint8_t> changed_;

    struct Plan;
    void plan(ZKTreeItem& live, const ZKTreeItem& after, Plan& plan) const;
    void planChildren(ZKTreeItem& live, const ZKTreeItem& after, Plan& plan) const;
    // A new item for one the tree lacks: its own values copied, its children planned.
    ZKTreeItemPtr made(const ZKTreeItem& after, Plan& plan) const;
    std::uint8_t flagsOf(const ZKTreeItem& item) const;
};
