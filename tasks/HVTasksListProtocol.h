#pragma once

#include "model/ZKTreeItemArray.h"

#include <cstddef>
#include <string_view>

class KTTask;
class ZKTreeItem;

// A list of tasks that a task list screen can show and edit.
class HVTasksListProtocol {
  public:
    virtual ~HVTasksListProtocol() = default;

    virtual std::size_t count() const = 0;
    // Null outside 0 … count − 1.
    virtual ZKTreeItemPtr objectAtIndex(std::size_t index) const = 0;
    virtual ZKTreeItemPtr objectByID(std::string_view id) const = 0;
    virtual void deleteObject(KTTask& task) = 0;
    virtual void deleteObjectsArray(const ZKTreeItemArray& tasks) = 0;
    virtual void addItem() = 0;
    virtual void addNewItemAfterItem(KTTask& task) = 0;
    // ZKNotFound when absent.
    virtual std::size_t indexOfObject(const ZKTreeItem* item) const = 0;
    virtual std::size_t indexOfObjectByID(std::string_view id) const = 0;
};
