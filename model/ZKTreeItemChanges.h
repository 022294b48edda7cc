#pragma once

#include "model/ZKTreeItem.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// What a change made apart (a merge on a copy of the live tree) did to the tree, item by item, so that
// the live tree can be brought to the result by visiting only what changed: a tree of every record
// takes a change of a few of them in time that grows with the lists holding them, not the tree.
class ZKTreeItemChanges {
  public:
    // Compares `after` with `before`, the copy it was made from: every item (children and held
    // items) whose stored values differ, that is new, or below which something changed. Neither
    // tree may be live: it runs on any thread. With `frozen`, the snapshot of the live tree that
    // `before` was read from, the node of each list the apply changes child by child is made here
    // from the nodes the live children keep, so that the live tree need not make it. What changed
    // is kept by `after`'s items themselves: the apply must be given that very tree, unchanged.
    ZKTreeItemChanges(const ZKTreeItem& before, const ZKTreeItem& after, const ZKTreeItemSnapshot* frozen = nullptr);

    bool isEmpty() const { return changed_.empty(); }

    // Makes `live`, which stores what `before` stored, store what `after` stores, silently
    // (loading): unchanged items are left as they are, changed ones are written in place and keep
    // their identity wherever an item of the same id and class is in the live tree (moved items
    // included), and new ones are copies; then each item whose list was visited hears
    // treeItemDidConfigure. Only the items written and the lists changed are loading, so the
    // untouched children of a long list are never visited. The child-id lists of `after` are
    // handed over (it keeps the ones they replace), so free it elsewhere.
    void applyTo(ZKTreeItem& live, ZKTreeItem& after) const;

  private:
    enum Flag : std::uint8_t { OwnValues = 1, Below = 2, New = 4 };
    // The changed items of the result, by the item itself (its place: an id may stand in several);
    // an item absent here is one whose whole subtree is as it was.
    std::unordered_map<const ZKTreeItem*, std::uint8_t> changed_;
    // How one list of children changed, by position in `before` (which the live list matches) and
    // in `after`, so that the apply touches the changed children alone: the kept children keep
    // their relative order, the others leave and join (those moved within the list among them).
    struct ListEdit {
        std::size_t count = 0;                                    // children before
        std::vector<std::size_t> removed;                         // before, ascending
        std::vector<std::string> removedIds;                      // theirs, to check the live list
        std::vector<std::pair<std::size_t, std::size_t>> added;   // after, ascending; before or none()
        std::vector<std::pair<std::size_t, std::size_t>> visited; // kept with changes: before, after
        ZKTreeItemSnapshot::Ptr node;                             // the list's node after, or null
    };
    // By the list's item of the result, for the lists that changed below an item found in both
    // trees once; the others are brought over whole.
    std::unordered_map<const ZKTreeItem*, ListEdit> edits_;

    static constexpr std::size_t none() { return std::size_t(-1); }
    ListEdit listEdit(const ZKTreeItem& before, const ZKTreeItem& after, const ZKTreeItemSnapshot* frozen) const;
    // The node of `after`'s list over the nodes `frozen` holds for the children kept unchanged;
    // null where `frozen` does not hold `before`'s list as it is.
    ZKTreeItemSnapshot::Ptr listNode(const ZKTreeItemSnapshot& frozen, const ZKTreeItem& before,
                                     const ZKTreeItem& after, const std::vector<std::size_t>& from,
                                     const std::vector<std::uint8_t>& kept) const;
    // The edit of the list of `after` when the live list is the one it was made from.
    const ListEdit* editFor(const ZKTreeItem& live, const ZKTreeItem& after) const;

    struct Plan;
    class Brackets;
    void plan(ZKTreeItem& live, const ZKTreeItem& after, Plan& plan) const;
    // By the list's edit, or whole without one.
    void planChildren(ZKTreeItem& live, const ZKTreeItem& after, const ListEdit* edit, Plan& plan) const;
    // The live item for a child of `after` in the list of `live` (at `before` in it when it moved
    // within the list): the item itself, planned, or a copy of a new one; null when it is to be
    // found elsewhere in the tree (listed as moved, at `place` of the plan's list `list`).
    ZKTreeItemPtr placedChild(ZKTreeItem& live, const ZKTreeItem& child, std::size_t before, std::size_t list,
                              std::size_t place, Plan& plan) const;
    // A new item for one the tree lacks: its own values copied, its children planned.
    ZKTreeItemPtr made(const ZKTreeItem& after, Plan& plan) const;
    std::uint8_t flagsOf(const ZKTreeItem& item) const;
};
