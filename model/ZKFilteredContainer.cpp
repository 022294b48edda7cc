/*
 * Derives a filtered list from what a data source offers: update() pulls the items and the filters
 * afresh, keeps the items that pass, gives sortDataIfNeed() its turn and hands the result to
 * setArray(). There the new list is compared with the stored one, and the delegate is told before
 * and after the swap. Nothing here watches the data source, so update() has to run again when its
 * items or filters change.
 */
#include "model/ZKFilteredContainer.h"

#include "model/ZKFilteredContainerDataSource.h"
#include "model/ZKFilteredContainerDelegate.h"
#include "model/ZKFiltrationSupportProtocol.h"
#include "model/ZKTreeItem.h"

#include <unordered_set>

namespace {

// The items of `from` that are not, by identity, in `other`.
ZKTreeItemArray missingFrom(const ZKTreeItemArray& from, const ZKTreeItemArray& other) {
    // Looking up bare pointers in a set spares comparing each pair; the result keeps the order of
    // `from`.
    std::unordered_set<const ZKTreeItem*> present;
    for (const auto& item : other)
        present.insert(item.get());
    ZKTreeItemArray missing;
    for (const auto& item : from)
        if (!present.count(item.get())) missing.push_back(item);
    return missing;
}

} // namespace

void ZKFilteredContainer::setDataSource(ZKFilteredContainerDataSource* dataSource) {
    dataSource_ = dataSource;
    // Null is updated for as well: sourceItems() then answers nothing, so the stored items go and
    // the delegate is told of their removal.
    update();
}

ZKTreeItemPtr ZKFilteredContainer::objectAtIndex(std::size_t index) const {
    return index < array_.size() ? array_[index] : nullptr;
}

std::size_t ZKFilteredContainer::indexOfObject(const ZKTreeItem* item) const {
    if (!item) return ZKNotFound;
    // update() drops null items, but setArray() takes a list as given, so an entry is checked
    // before isEqual() is called on it.
    for (std::size_t i = 0; i < array_.size(); ++i)
        if (array_[i].get() == item || (array_[i] && array_[i]->isEqual(*item))) return i;
    return ZKNotFound;
}

ZKTreeItemArray ZKFilteredContainer::sourceItems() {
    if (!dataSource_) return {};
    if (dataSource_->respondsToFilteredContainerSourceItemsArray())
        return dataSource_->filteredContainerSourceItemsArray(*this);
    ZKTreeItemArray items;
    // A count without the per-index call, or the reverse, gives no items.
    if (dataSource_->respondsToFilteredContainerNumberOfItems() &&
        dataSource_->respondsToFilteredContainerItemAtIndex()) {
        const std::size_t count = dataSource_->filteredContainerNumberOfItems(*this);
        for (std::size_t i = 0; i < count; ++i)
            items.push_back(dataSource_->filteredContainerItemAtIndex(*this, i));
    }
    return items;
}

void ZKFilteredContainer::update() {
    const ZKTreeItemArray items = sourceItems();
    const std::vector<ZKFilterPtr> filters = filtersArray();
    std::vector<const ZKFilterProtocol*> filterViews;
    for (const auto& filter : filters)
        filterViews.push_back(filter.get());
    ZKTreeItemArray kept;
    for (const auto& item : items) {
        // The cast gives null for a null item and for one that does not support filtering, so both
        // are left out.
        const auto* filtered = dynamic_cast<const ZKFiltrationSupportProtocol*>(item.get());
        if (filtered && filtered->isMatchingFiltersArray(filterViews)) kept.push_back(item);
    }
    // Sorting comes first, so that the delegate meets the added items in their final order.
    sortDataIfNeed(kept);
    setArray(std::move(kept));
}

void ZKFilteredContainer::setArray(ZKTreeItemArray items) {
    // Both differences are taken while array_ still holds the old list, and they serve both
    // reports. From [a, b] to [b, c], a is removed and c added: an update. From [a, b] to [a, b,
    // c] only c differs: ChildAdded with [c].
    const ZKTreeItemArray removed = missingFrom(array_, items);
    const ZKTreeItemArray added = missingFrom(items, array_);
    // The delegate is read again after the will-call, which may have replaced it.
    const auto report = [&](bool did) {
        ZKFilteredContainerDelegate* delegate = delegate_;
        if (!delegate) return;
        if (!removed.empty() && !added.empty()) {
            did ? delegate->filteredContainerDidUpdate(*this) : delegate->filteredContainerWillUpdate(*this);
            return;
        }
        const auto type =
            removed.empty() ? ZKTreeItemEventType::ChildAdded : ZKTreeItemEventType::ChildDeleted;
        const ZKTreeItemArray& changed = removed.empty() ? added : removed;
        // Neither difference holds anything: the same items, at most in another order.
        if (changed.empty()) return;
        did ? delegate->filteredContainerDidActionWithTypeForItemsArray(*this, type, changed)
            : delegate->filteredContainerWillActionWithTypeForItemsArray(*this, type, changed);
    };
    report(false);
    array_ = std::move(items);
    report(true);
}

std::size_t ZKFilteredContainer::filtersCount() const {
    if (!dataSource_) return 0;
    auto& source = *dataSource_;
    if (source.respondsToFilteredContainerFilter()) return 1;
    if (source.respondsToFilteredContainerFiltersArray())
        return source.filteredContainerFiltersArray(*this).size();
    if (source.respondsToFilteredContainerFiltersCount() && source.respondsToFilteredContainerFilterAtIndex())
        return source.filteredContainerFiltersCount(*this);
    return 0;
}

ZKFilterPtr ZKFilteredContainer::filterAtIndex(std::size_t index) const {
    if (dataSource_) {
        auto& source = *dataSource_;
        if (source.respondsToFilteredContainerFilter()) return source.filteredContainerFilter(*this);
        if (source.respondsToFilteredContainerFiltersArray()) {
            const auto filters = source.filteredContainerFiltersArray(*this);
            if (index < filters.size()) return filters[index];
        } else if (source.respondsToFilteredContainerFilterAtIndex()) {
            return source.filteredContainerFilterAtIndex(*this, index);
        }
    }
    return ZKEmptyFilter::emptyFilter();
}

std::vector<ZKFilterPtr> ZKFilteredContainer::filtersArray() const {
    if (dataSource_ && dataSource_->respondsToFilteredContainerFiltersArray())
        return dataSource_->filteredContainerFiltersArray(*this);
    std::vector<ZKFilterPtr> filters;
    // A count of 0 gives an empty list, which by the contract of isMatchingFiltersArray() matches.
    const std::size_t count = filtersCount();
    for (std::size_t i = 0; i < count; ++i)
        filters.push_back(filterAtIndex(i));
    return filters;
}
