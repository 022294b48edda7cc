#pragma once

#include "model/ZKFilteredContainer.h"
#include "tasks/HVFilteredTasksListContainerDataSource.h"
#include "tasks/HVFilteredTasksListContainerDelegate.h"
#include "tasks/HVTasksListProtocol.h"

#include <cstdint>

// A sortable, filtered view of a task list. Edits go to the delegate and lookups by id to the
// data source, each seen under this class's protocol (none when it does not adopt it).
class HVFilteredTasksListContainer : public ZKFilteredContainer, public HVTasksListProtocol {
  public:
    enum SortType : std::int64_t { NoSorting = 0, ByTitle = 1, ByDueDate = 2 };

    bool needCalculateActiveTasks() const { return needCalculateActiveTasks_; }
    void setNeedCalculateActiveTasks(bool value) { needCalculateActiveTasks_ = value; }
    // The tasks not done (completion state other than 3), counted by update when asked to.
    std::int64_t activeTasksCount() const { return activeTasksCount_; }
    std::int64_t sortType() const { return sortType_; }
    void setSortType(std::int64_t sortType) { sortType_ = sortType; }
    HVFilteredTasksListContainerDelegate* delegate() const;
    HVFilteredTasksListContainerDataSource* dataSource() const;

    void update() override;

    // ---- HVTasksListProtocol --------------------------------------------------------------------
    std::size_t count() const override { return ZKFilteredContainer::count(); }
    ZKTreeItemPtr objectAtIndex(std::size_t index) const override {
        return ZKFilteredContainer::objectAtIndex(index);
    }
    std::size_t indexOfObject(const ZKTreeItem* item) const override {
        return ZKFilteredContainer::indexOfObject(item);
    }
    ZKTreeItemPtr objectByID(std::string_view id) const override;
    std::size_t indexOfObjectByID(std::string_view id) const override;
    void deleteObject(KTTask& task) override;
    void deleteObjectsArray(const ZKTreeItemArray& tasks) override;
    void addItem() override;
    void addNewItemAfterItem(KTTask& task) override;

    // By lower-cased title (1), or dated tasks first, earlier due dates first (2); else as given.
    void sortDataIfNeed(ZKTreeItemArray& items) override;

  private:
    bool needCalculateActiveTasks_ = false;
    std::int64_t activeTasksCount_ = 0;
    std::int64_t sortType_ = NoSorting;
};
