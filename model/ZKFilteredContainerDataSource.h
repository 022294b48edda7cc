#pragma once

#include "model/ZKFilterProtocol.h"
#include "model/ZKTreeItemArray.h"

#include <cstddef>
#include <vector>

class ZKFilteredContainer;

// Gives a filtered container its items and its filters. Every call is optional: the container
// asks the respondsTo…() query before the call.
//
// Items: the whole list, or a count with a per-index call. Filters, in this order of preference:
// one filter, a list, or a count with a per-index call.
class ZKFilteredContainerDataSource {
  public:
    virtual ~ZKFilteredContainerDataSource() = default;

    virtual bool respondsToFilteredContainerSourceItemsArray() const { return false; }
    virtual ZKTreeItemArray filteredContainerSourceItemsArray(const ZKFilteredContainer&) { return {}; }
    virtual bool respondsToFilteredContainerNumberOfItems() const { return false; }
    virtual std::size_t filteredContainerNumberOfItems(const ZKFilteredContainer&) { return 0; }
    virtual bool respondsToFilteredContainerItemAtIndex() const { return false; }
    virtual ZKTreeItemPtr filteredContainerItemAtIndex(const ZKFilteredContainer&, std::size_t) {
        return nullptr;
    }

    virtual bool respondsToFilteredContainerFilter() const { return false; }
    virtual ZKFilterPtr filteredContainerFilter(const ZKFilteredContainer&) { return nullptr; }
    virtual bool respondsToFilteredContainerFiltersArray() const { return false; }
    virtual std::vector<ZKFilterPtr> filteredContainerFiltersArray(const ZKFilteredContainer&) { return {}; }
    virtual bool respondsToFilteredContainerFiltersCount() const { return false; }
    virtual std::size_t filteredContainerFiltersCount(const ZKFilteredContainer&) { return 0; }
    virtual bool respondsToFilteredContainerFilterAtIndex() const { return false; }
    virtual ZKFilterPtr filteredContainerFilterAtIndex(const ZKFilteredContainer&, std::size_t) {
        return nullptr;
    }
};
