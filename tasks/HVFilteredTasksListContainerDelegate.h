#pragma once

#include "model/ZKFilteredContainerDelegate.h"

class HVFilteredTasksListContainer;
class KTTask;

// The filtered task list's delegate: told of its changes, and asked to carry out its edits. The
// defaults do nothing.
class HVFilteredTasksListContainerDelegate : public ZKFilteredContainerDelegate {
  public:
    virtual void filteredTasksListContainerDeleteObject(HVFilteredTasksListContainer&, KTTask&) {}
    virtual void filteredTasksListContainerDeleteObjectsArray(HVFilteredTasksListContainer&,
                                                              const ZKTreeItemArray&) {}
    virtual void filteredTasksListContainerAddItem(HVFilteredTasksListContainer&) {}
    virtual void filteredTasksListContainerAddItemAfterItem(HVFilteredTasksListContainer&, KTTask&) {}
};
