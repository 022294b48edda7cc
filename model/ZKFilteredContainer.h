#pragma once

#include "model/ZKFilterProtocol.h"
#include "model/ZKTreeItemArray.h"
#include "util/ZKNotFound.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZKFilteredContainerDataSource;
class ZKFilteredContainerDelegate;
class ZKTreeItem;

// Keeps, in the data source's order, those of its items that adopt ZKFiltrationSupportProtocol and
// pass all its filters, and tells the delegate what came and went (by identity). The data source
// and the delegate are not owned; their owner clears them before letting go.
class ZKFilteredContainer {
  public:
    virtual ~ZKFilteredContainer() = default;

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    const ZKTreeItemArray& array() const { return array_; }
    ZKFilteredContainerDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKFilteredContainerDelegate* delegate) { delegate_ = delegate; }
    ZKFilteredContainerDataSource* dataSource() const { return dataSource_; }
    // Stores the data source and updates.
    void setDataSource(ZKFilteredContainerDataSource* dataSource);

    std::size_t count() const { return array_.size(); }
    // Null outside 0 … count − 1.
    ZKTreeItemPtr objectAtIndex(std::size_t index) const;
    // The first position of the item itself or of an item equal to it; ZKNotFound otherwise.
    std::size_t indexOfObject(const ZKTreeItem* item) const;

    // Collects the data source's items that pass the filters, orders them (sortDataIfNeed) and
    // stores them through setArray.
    virtual void update();
    // Stores the items and reports what was removed and added.
    void setArray(ZKTreeItemArray items);

    // 1 for a single filter, the list's count, the data source's count when it answers both the
    // count and the per-index call; else 0.
    std::size_t filtersCount() const;
    // The single filter whatever the index, the list's element, the per-index answer; else (and
    // beyond a list's end) an empty filter.
    ZKFilterPtr filterAtIndex(std::size_t index) const;
    // The data source's list, or filterAtIndex for 0 … filtersCount − 1.
    std::vector<ZKFilterPtr> filtersArray() const;
    // Runs on the matching items before they are stored; subclasses may reorder them.
    virtual void sortDataIfNeed(ZKTreeItemArray&) {}

  private:
    ZKTreeItemArray sourceItems();

    std::int64_t tag_ = 0;
    ZKTreeItemArray array_;
    ZKFilteredContainerDelegate* delegate_ = nullptr;
    ZKFilteredContainerDataSource* dataSource_ = nullptr;
};
