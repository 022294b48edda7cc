/*
 * Keeps an ordered list of shared tree items beside an index from id to item, so that a lookup by
 * id needs no walk. Index entries name items, not positions, so reordering leaves the index alone;
 * but an entry must go before its item is destroyed or its id changes. Adding, removing and
 * replacing the list run through modifyWithBlockModificationType(), which tells the delegate
 * before and after and counts the change; sorting, moving and same-id replacement are counted
 * without telling it. Items with an empty id are listed but not indexed, and a repeated id has one
 * entry.
 */
#include "model/ZKObjectWithIDsCollection.h"

#include "model/ZKTreeItem.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace {

// A few elements that each element of a long list is checked against: most checks end at a bit,
// without a lookup in the set.
class FewElements {
  public:
    explicit FewElements(std::size_t count) { set_.reserve(count); }
    // False when the element was in already.
    bool insert(const ZKTreeItem* element) {
        // The answer for a repeat matters to spliceObjects(), which counts each leaving element
        // once.
        if (!set_.insert(element).second) return false;
        const std::size_t slot = slotOf(element);
        // Slot 130, for example, is bit 2 of word 2.
        bits_[slot / 64] |= std::uint64_t(1) << (slot % 64);
        return true;
    }
    bool contains(const ZKTreeItem* element) const {
        const std::size_t slot = slotOf(element);
        // A clear bit proves the element absent. A set bit may stem from another element with the
        // same slot, so the set decides.
        return (bits_[slot / 64] >> (slot % 64) & 1) && set_.contains(element);
    }

  private:
    static constexpr std::size_t kSlotBits = 16;
    static std::size_t slotOf(const ZKTreeItem* element) {
        // The low four address bits, which tend to be alike for heap objects, are dropped; the
        // multiplication spreads the rest upwards, and the top 16 bits of the product give a slot
        // from 0 to 65535.
        return std::size_t(((std::uintptr_t(element) >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }
    std::array<std::uint64_t, (std::size_t(1) << kSlotBits) / 64> bits_{};
    std::unordered_set<const ZKTreeItem*> set_;
};

} // namespace

ZKObjectWithIDsCollection::ZKObjectWithIDsCollection(ZKTreeItemArray items) : array_(std::move(items)) {
    rebuildIndex();
}

bool ZKObjectWithIDsCollection::containsObject(const ZKTreeItem* item) const {
    // Goes by id alone: another object with the same id counts as contained, and an item with an
    // empty id does not.
    return item && index_.find(item->ID());
}

const ZKTreeItemPtr& ZKObjectWithIDsCollection::objectAtIndex(std::size_t index) const {
    return array_.at(index);
}

ZKTreeItemPtr ZKObjectWithIDsCollection::lastObject() const {
    return array_.empty() ? nullptr : array_.back();
}

ZKTreeItemPtr ZKObjectWithIDsCollection::objectByID(std::string_view id) const {
    const ZKTreeItem* const* found = index_.find(id);
    // The index holds bare const pointers; shared ownership is regained from the item itself,
    // which therefore has to be owned by a shared_ptr.
    return found ? std::const_pointer_cast<ZKTreeItem>((*found)->shared_from_this()) : nullptr;
}

std::size_t ZKObjectWithIDsCollection::indexOfObject(const ZKTreeItem* item) const {
    if (!item) return ZKNotFound;
    // Walks the list, since the index knows no positions. Unlike containsObject(), this asks for
    // the item itself or an equal one, not just the same id.
    for (std::size_t i = 0; i < array_.size(); ++i)
        if (array_[i].get() == item || array_[i]->isEqual(*item)) return i;
    return ZKNotFound;
}

void ZKObjectWithIDsCollection::addObject(ZKTreeItemPtr item) {
    insertObjectAtIndex(std::move(item), array_.size());
}

void ZKObjectWithIDsCollection::insertObjectAtIndex(ZKTreeItemPtr item, std::size_t index) {
    // Checked before the delegate hears anything, so a bad index leaves no will-call without its
    // counterpart.
    if (index > array_.size())
        throw std::out_of_range("ZKObjectWithIDsCollection: insert index out of range");
    modifyWithBlockModificationType(
        [&] {
            // Indexed before the insertion, which moves the pointer away. The item must not be
            // null.
            indexElement(*item);
            array_.insert(array_.begin() + std::ptrdiff_t(index), std::move(item));
        },
        ModificationType::Added);
}

void ZKObjectWithIDsCollection::addObjectsFromArray(const ZKTreeItemArray& items) {
    // Each item is a change of its own, with its own pair of delegate calls.
    for (const auto& item : items)
        addObject(item);
}

void ZKObjectWithIDsCollection::sortUsingComparator(const Less& less) {
    // Mostly in order already (records are kept sorted; a merge brings a few out of place): the
    // items that break the order are sorted apart and merged back, ties in list order as a
    // stable sort leaves them.
    auto before = [&](std::size_t a, std::size_t b) { return less(*array_[a], *array_[b]); };
    std::vector<std::size_t> inOrder, apart;
    inOrder.reserve(array_.size());
    // An item stays in order unless it sorts before the last one that stayed. For keys 1, 2, 5, 3,
    // 4, 6 the items 1, 2, 5, 6 stay, and 3 and 4 are set apart.
    for (std::size_t i = 0; i < array_.size(); ++i)
        (inOrder.empty() || !before(i, inOrder.back()) ? inOrder : apart).push_back(i);
    ++mutations_;
    if (apart.empty()) return;
    std::stable_sort(apart.begin(), apart.end(), before);
    ZKTreeItemArray sorted;
    sorted.reserve(array_.size());
    auto kept = inOrder.begin(), moved = apart.begin();
    while (kept != inOrder.end() || moved != apart.end()) {
        // On a tie the lower original position goes first. For keys 1, 2a, 5, 2b only 2b is apart;
        // it ties with 2a, but position 3 is not below 1, so the result is 1, 2a, 2b, 5.
        const bool takeMoved =
            kept == inOrder.end() ||
            (moved != apart.end() && (before(*moved, *kept) || (!before(*kept, *moved) && *moved < *kept)));
        // Only the item taken is moved out and its iterator advanced, so before() never meets an
        // emptied pointer.
        sorted.push_back(std::move(array_[takeMoved ? *moved++ : *kept++]));
    }
    array_ = std::move(sorted);
}

bool ZKObjectWithIDsCollection::moveObjectFromIndexToIndex(std::size_t from, std::size_t to) {
    to = std::min(to, array_.size());
    if (from == to) return true;
    if (from >= array_.size()) return false;
    ZKTreeItemPtr item = std::move(array_[from]);
    array_.erase(array_.begin() + std::ptrdiff_t(from));
    // `to` counts places before the removal, so behind the gap it shifts down by one. In [a, b, c,
    // d], moving from 1 to 3 makes `to` 2 and gives [a, c, b, d]: b lands before the element that
    // stood at 3.
    if (from < to) --to;
    to = std::min(to, array_.size());
    array_.insert(array_.begin() + std::ptrdiff_t(to), std::move(item));
    ++mutations_;
    return true;
}

void ZKObjectWithIDsCollection::changeIDOfObjectWithID(std::string_view oldId,
                                                       const std::function<void()>& rename) {
    const ZKTreeItem* const* found = index_.find(oldId);
    // The rename happens even when no listed item is indexed under the old id.
    if (!found) return rename();
    // Out of the index while its key changes.
    const ZKTreeItem* item = *found;
    // Must precede rename(): the entry is found by comparing oldId with the item's present id.
    // oldId is not read afterwards, so it may view the very text being replaced.
    index_.erase(oldId);
    rename();
    // If another item is already indexed under the new id, the renamed one takes over the entry;
    // with an empty new id it stays out of the index.
    indexElement(*item);
}

void ZKObjectWithIDsCollection::replaceObjectAtIndexWithObjectOfSameId(std::size_t index, ZKTreeItemPtr item) {
    ZKTreeItemPtr& element = array_.at(index);
    // The entry is redirected in place, which holds only because the new item has the same id. An
    // entry that names a sibling with that id is left alone. This comes before the assignment
    // below, which may destroy the old element.
    if (const ZKTreeItem** found = index_.find(element->ID()); found && *found == element.get())
        *found = item.get();
    element = std::move(item);
    ++mutations_;
}

void ZKObjectWithIDsCollection::removeObject(const ZKTreeItem* item) {
    if (!item) return;
    modifyWithBlockModificationType([&] { eraseMatching({{item->ID(), item}}); }, ModificationType::Removed);
}

void ZKObjectWithIDsCollection::removeObjectAtIndex(std::size_t index) {
    // This reference keeps the item alive while removeObject() works with a bare pointer; a bad
    // index throws before anything changes.
    ZKTreeItemPtr item = array_.at(index);
    removeObject(item.get());
}

void ZKObjectWithIDsCollection::removeWithID(std::string_view id) {
    if (ZKTreeItemPtr item = objectByID(id)) removeObject(item.get());
}

void ZKObjectWithIDsCollection::removeAllObjects() {
    modifyWithBlockModificationType(
        [&] {
            // Elements may be destroyed while the list is cleared; take them out first.
            ZKTreeItemArray old = std::move(array_);
            array_.clear();
            // Emptied before `old` leaves scope, so an item's destructor finds neither a list
            // entry nor an index entry.
            index_ = Index();
        },
        ModificationType::AllRemoved);
}

void ZKObjectWithIDsCollection::removeObjectsArray(const ZKTreeItemArray& items) {
    modifyWithBlockModificationType(
        [&] {
            Targets targets;
            for (const auto& given : items) {
                if (!given) continue;
                // A given item only has to share an id: the element indexed under it becomes the
                // target, even if it is a different object.
                if (const ZKTreeItem* const* found = index_.find(given->ID()))
                    targets.emplace((*found)->ID(), *found);
            }
            eraseMatching(targets);
        },
        ModificationType::ArrayRemoved);
}

void ZKObjectWithIDsCollection::removeObjectsIdenticalTo(const ZKTreeItemArray& items) {
    // Only these very objects go; an equal item or one with the same id stays.
    std::unordered_set<const ZKTreeItem*> doomed;
    for (const auto& item : items)
        doomed.insert(item.get());
    removeIdentical(doomed, ModificationType::ArrayRemoved);
}

void ZKObjectWithIDsCollection::removeObjectIdenticalTo(const ZKTreeItem* item) {
    if (item) removeIdentical({item}, ModificationType::Removed);
}

void ZKObjectWithIDsCollection::removeIdentical(const std::unordered_set<const ZKTreeItem*>& doomed,
                                                ModificationType type) {
    modifyWithBlockModificationType(
        [&] {
            // Asked before extract() shortens the list, while the list and the index still
            // describe the same elements.
            const bool uniqueIds = isIndexComplete();
            // Kept alive until the index no longer names them.
            const ZKTreeItemArray removed =
                extract([&](const ZKTreeItemPtr& element) { return doomed.contains(element.get()); });
            if (uniqueIds) {
                for (const auto& element : removed)
                    index_.erase(element->ID());
            } else {
                rebuildIndex(); // a sibling that shares a removed element's id takes its entry
            }
        },
        type);
}

void ZKObjectWithIDsCollection::setItemsArrayStorage(ZKTreeItemArray items) {
    // A filled collection reports two changes, AllRemoved and then Replaced; an empty one reports
    // just Replaced.
    if (!array_.empty()) removeAllObjects();
    modifyWithBlockModificationType(
        [&] {
            array_ = std::move(items);
            rebuildIndex();
        },
        ModificationType::Replaced);
}

// The places in `added` are positions in the finished list. Removing b from [a, b, c, d] and
// adding x at 1 and y at 4 leaves 3 staying and a size of 5, and gives [a, x, c, d, y]. Returns
// the removed elements in list order, not in the order of `removed`.
ZKTreeItemArray ZKObjectWithIDsCollection::spliceObjects(const ZKTreeItemArray& removed,
                                                         std::vector<std::pair<std::size_t, ZKTreeItemPtr>> added) {
    // With every element indexed under its id, those that leave are found there; else by a walk.
    FewElements doomed(removed.size());
    std::size_t staying = array_.size();
    if (isIndexComplete()) {
        for (const ZKTreeItemPtr& element : removed) {
            const ZKTreeItem* const* found = index_.find(element->ID());
            // Elements that are not listed here, or are given twice, must not lower the count, or
            // the size checked below would be too small.
            if (found && *found == element.get() && doomed.insert(element.get())) --staying;
        }
    } else {
        for (const ZKTreeItemPtr& element : removed)
            doomed.insert(element.get());
        staying = 0;
        for (const ZKTreeItemPtr& element : array_)
            staying += !doomed.contains(element.get());
    }
    const std::size_t size = staying + added.size();
    // Places must rise strictly and lie below the final size; otherwise the merge walk would pass
    // one by and lose its element. Throwing here leaves the list untouched and the delegate
    // uncalled.
    for (std::size_t i = 0; i < added.size(); ++i)
        if (added[i].first >= size || (i > 0 && added[i].first <= added[i - 1].first) || !added[i].second)
            throw std::out_of_range("ZKObjectWithIDsCollection: splice adds at no place");
    ZKTreeItemArray gone;
    modifyWithBlockModificationType(
        [&] {
            const bool uniqueIds = isIndexComplete();
            ZKTreeItemArray list;
            list.reserve(size);
            auto next = added.begin();
            // Each added element whose place is the next one in the list, consecutive ones too.
            auto addAtEnd = [&] {
                for (; next != added.end() && next->first == list.size(); ++next)
                    list.push_back(std::move(next->second));
            };
            for (ZKTreeItemPtr& element : array_) {
                if (doomed.contains(element.get())) {
                    gone.push_back(std::move(element));
                    continue;
                }
                // Added elements go in before the staying one, as soon as the new list has grown
                // to their place.
                addAtEnd();
                list.push_back(std::move(element));
            }
            addAtEnd();
            array_ = std::move(list);
            bool keepsIndex = uniqueIds;
            // `gone` still owns these elements, so their ids can be read. Their entries leave
            // before the added ones are tried, so a newcomer may reuse the id of a removed element
            // without forcing a rebuild.
            for (const ZKTreeItemPtr& element : gone) {
                if (!keepsIndex) break;
                const ZKTreeItem* const* found = index_.find(element->ID());
                if (found && *found == element.get()) index_.erase(element->ID());
            }
            // An added element whose id is indexed already: which one the index keeps depends on
            // the order, so the index is built again, as it is for lists of repeated ids.
            for (auto it = added.begin(); keepsIndex && it != added.end(); ++it) {
                // The pointer in `added` was moved into the list, so the element is reached
                // through its place.
                ZKTreeItem& element = *array_[it->first];
                keepsIndex = element.ID().empty() || index_.tryEmplace(element.ID(), &element).second;
            }
            if (!keepsIndex) rebuildIndex();
        },
        ModificationType::Replaced);
    return gone;
}

void ZKObjectWithIDsCollection::takeObjectsFrom(ZKObjectWithIDsCollection& other) {
    if (&other == this) return;
    if (!array_.empty()) removeAllObjects();
    ZKTreeItemArray list;
    Index index;
    // The other collection is emptied and its delegate told before this one takes the items, so
    // neither delegate sees them in both. The index moves along unchanged, since it names the
    // items and not their places.
    other.modifyWithBlockModificationType(
        [&] {
            list = std::move(other.array_);
            other.array_.clear();
            index = std::move(other.index_);
            other.index_ = Index();
        },
        ModificationType::AllRemoved);
    modifyWithBlockModificationType(
        [&] {
            array_ = std::move(list);
            index_ = std::move(index);
        },
        ModificationType::Replaced);
}

void ZKObjectWithIDsCollection::modifyWithBlockModificationType(const std::function<void()>& block,
                                                                ModificationType type) {
    willBeModifiedWithType(type);
    block();
    // Counted before the second call, so the delegate then finds the new list and the new count.
    // If the block throws, neither happens.
    ++mutations_;
    wasModifiedWithType(type);
}

void ZKObjectWithIDsCollection::willBeModifiedWithType(ModificationType type) {
    if (delegate_) delegate_->objectWithIDsCollectionWillBeModifiedWithType(*this, type);
}

void ZKObjectWithIDsCollection::wasModifiedWithType(ModificationType type) {
    if (delegate_) delegate_->objectWithIDsCollectionWasModifiedWithType(*this, type);
}

void ZKObjectWithIDsCollection::rebuildIndex() {
    index_ = Index(array_.size());
    // Goes in list order, so of several items with one id the last gets the entry.
    for (const auto& item : array_)
        indexElement(*item);
}

void ZKObjectWithIDsCollection::indexElement(const ZKTreeItem& item) {
    if (item.ID().empty()) return;
    auto [entry, inserted] = index_.tryEmplace(item.ID(), &item);
    if (!inserted) *entry = &item;
}

void ZKObjectWithIDsCollection::eraseMatching(const Targets& targets) {
    if (targets.empty()) return;
    // Equal items have equal ids, so an element is only compared with the target under its id.
    // With unique ids that element is the indexed one, and the list is cut by identity alone.
    const bool uniqueIds = isIndexComplete();
    std::unordered_set<const ZKTreeItem*> doomed;
    for (const auto& [id, target] : targets) {
        const ZKTreeItem* const* found = index_.find(id);
        if (!found) continue;
        const ZKTreeItem* element = *found;
        if (uniqueIds && (element == target || element->isEqual(*target))) doomed.insert(element);
        index_.erase(id);
    }
    auto matches = [&](const ZKTreeItemPtr& element) {
        if (uniqueIds) return doomed.contains(element.get());
        // With repeated ids, each element under a target's id is compared, so several equal ones
        // can go at once.
        auto found = targets.find(element->ID());
        return found != targets.end() && (found->second == element.get() || element->isEqual(*found->second));
    };
    // Comes after the index entries are erased, because dropping the returned array here may
    // destroy the items.
    extract(matches);
}

// Closes the gaps in one pass and keeps the order; index and delegate are left to the callers.
// Taking b from [a, b, c, d] leaves a in place, moves c to 1 and d to 2, and cuts the list to 3.
ZKTreeItemArray ZKObjectWithIDsCollection::extract(const std::function<bool(const ZKTreeItemPtr&)>& matches) {
    ZKTreeItemArray removed;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < array_.size(); ++i) {
        if (matches(array_[i]))
            removed.push_back(std::move(array_[i]));
        else if (kept++ != i)
            array_[kept - 1] = std::move(array_[i]);
    }
    // The tail holds only pointers that were moved from.
    array_.resize(kept);
    return removed;
}
