#pragma once

#include "model/ZKIdMap.h"
#include "model/ZKObjectWithIDsCollectionDelegate.h"
#include "model/ZKTreeItemArray.h"
#include "util/ZKNotFound.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The children of one tree item: an ordered list plus an index from id to element, so children
// are enumerated in order and found by id in constant time. The collection owns its elements
// (the list does); the index is keyed by each element's own id, so an element's id must change
// only inside changeIDOfObjectWithID, or be followed by rebuildIndex.
//
// Every mutation that adds or removes elements is bracketed by the delegate's will/was calls;
// sorting, moving and re-keying are not reported. A second element with an id already present is
// not refused: the list holds both and the index keeps the later one. Elements with an empty id
// are not indexed. Out-of-range indexes throw std::out_of_range.
class ZKObjectWithIDsCollection {
  public:
    using ModificationType = ZKObjectWithIDsCollectionModificationType;
    using Less = std::function<bool(const ZKTreeItem&, const ZKTreeItem&)>;

    ZKObjectWithIDsCollection() = default;
    // The elements in order, each indexed under its id; no delegate call.
    explicit ZKObjectWithIDsCollection(ZKTreeItemArray items);
    ZKObjectWithIDsCollection(const ZKObjectWithIDsCollection&) = delete;
    ZKObjectWithIDsCollection& operator=(const ZKObjectWithIDsCollection&) = delete;

    std::size_t count() const { return array_.size(); }
    // Whether an element is indexed under the given item's id (identity is not required).
    bool containsObject(const ZKTreeItem* item) const;
    const ZKTreeItemPtr& objectAtIndex(std::size_t index) const;
    ZKTreeItemPtr lastObject() const;
    ZKTreeItemPtr objectByID(std::string_view id) const;
    // The first position holding the item itself or an element equal to it (ZKTreeItem::isEqual).
    std::size_t indexOfObject(const ZKTreeItem* item) const;
    ZKTreeItemArray toArray() const { return array_; }
    // The live list: never keep it, or iterate it, across a change of the collection.
    const ZKTreeItemArray& toArrayUnsafe() const { return array_; }
    ZKTreeItemArray::const_iterator begin() const { return array_.begin(); }
    ZKTreeItemArray::const_iterator end() const { return array_.end(); }

    void addObject(ZKTreeItemPtr item);
    void insertObjectAtIndex(ZKTreeItemPtr item, std::size_t index);
    void addObjectsFromArray(const ZKTreeItemArray& items); // one reported add per element
    void sortUsingComparator(const Less& less);             // stable
    // Moves one element to the gap `to` (0…count, counted before the move); false when `from` is
    // out of range.
    bool moveObjectFromIndexToIndex(std::size_t from, std::size_t to);
    // Runs `rename`, which changes the id of the element indexed under `oldId`, and indexes that
    // element under its new id (replacing an element already indexed there). Nothing else changes.
    // `oldId` is not read once `rename` runs, so it may view the id being changed.
    void changeIDOfObjectWithID(std::string_view oldId, const std::function<void()>& rename);
    // Puts the item in place of the element at the index, whose id it has: the index names it
    // where it named that element. Not reported, as a move is not.
    void replaceObjectAtIndexWithObjectOfSameId(std::size_t index, ZKTreeItemPtr item);

    // Removes every element that is the item or equal to it, and the index entry under its id.
    void removeObject(const ZKTreeItem* item);
    void removeObjectAtIndex(std::size_t index);
    void removeWithID(std::string_view id);
    void removeAllObjects();
    // For each given element, the element indexed under its id is removed (one reported change).
    void removeObjectsArray(const ZKTreeItemArray& items);
    // Removes exactly the given elements, by identity whatever their ids (one reported change, as
    // removeObjectsArray).
    void removeObjectsIdenticalTo(const ZKTreeItemArray& items);
    // Removes that very element, reported as removeObject.
    void removeObjectIdenticalTo(const ZKTreeItem* item);
    // Reports an AllRemoved change first when not empty, then the replacement.
    void setItemsArrayStorage(ZKTreeItemArray items);
    // Removes the elements `removed` (by identity; any that are not in the list are skipped) and
    // puts each of `added` at its position (ascending positions in the list as it becomes) in one
    // pass, keeping the index's other entries: a change of a few elements of a long list costs
    // little more than a copy of the list's pointers. Reported once, as a replacement. Answers the
    // elements removed. Throws std::out_of_range, changing nothing, for positions that do not fit.
    ZKTreeItemArray spliceObjects(const ZKTreeItemArray& removed,
                                  std::vector<std::pair<std::size_t, ZKTreeItemPtr>> added);
    // Takes the other collection's list and index whole (a replacement here, all removed there),
    // leaving it empty: no element is indexed again.
    void takeObjectsFrom(ZKObjectWithIDsCollection& other);

    void modifyWithBlockModificationType(const std::function<void()>& block, ModificationType type);
    void willBeModifiedWithType(ModificationType type);
    void wasModifiedWithType(ModificationType type);

    ZKObjectWithIDsCollectionDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKObjectWithIDsCollectionDelegate* delegate) { delegate_ = delegate; }

    // Whether every element is indexed under its own id (false with duplicate or empty ids).
    bool isIndexComplete() const { return index_.size() == array_.size(); }
    // Indexes every element again under its current id, the later one winning on equal ids.
    void rebuildIndex();
    // Grows with every change of the order or content; caches built over the list compare it.
    std::uint64_t mutationCount() const { return mutations_; }

  private:
    // Each element under its own id; replaced by a later element with the same id.
    using Index = ZKIdMap<const ZKTreeItem*>;

    // Match targets by id; an element matches the target under its id when it is that item or equal to it.
    using Targets = std::unordered_map<std::string_view, const ZKTreeItem*>;

    void indexElement(const ZKTreeItem& item);
    void removeIdentical(const std::unordered_set<const ZKTreeItem*>& doomed, ModificationType type);
    void eraseMatching(const Targets& targets);
    // Takes the matching elements out of the list, keeping the order of the rest.
    ZKTreeItemArray extract(const std::function<bool(const ZKTreeItemPtr&)>& matches);

    ZKObjectWithIDsCollectionDelegate* delegate_ = nullptr;
    ZKTreeItemArray array_;
    Index index_;
    std::uint64_t mutations_ = 0;
};
