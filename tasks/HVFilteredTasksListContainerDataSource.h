#pragma once

#include "model/ZKFilteredContainerDataSource.h"

#include <string_view>

class HVFilteredTasksListContainer;

// The filtered task list's data source: its items and filters, and any task by id.
class HVFilteredTasksListContainerDataSource : public ZKFilteredContainerDataSource {
  public:
    virtual ZKTreeItemPtr filteredTasksListContainerItemByID(const HVFilteredTasksListContainer&,
                                                             std::string_view) {
        return nullptr;
    }
};
