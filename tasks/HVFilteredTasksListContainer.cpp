/*
 * Sorts a filtered task list, counts its open tasks and passes edits and id lookups on. update
 * runs the base class first and then counts over the resulting array; sortDataIfNeed orders the
 * items it is given by the rule in sortType_. Edits change nothing here: they go to the delegate,
 * and are dropped when there is none of the right class.
 */
#include "tasks/HVFilteredTasksListContainer.h"

#include "tasks/KTTask.h"
#include "tasks/TextCase.h"

#include <algorithm>

namespace {

double dueDateOf(const ZKTreeItemPtr& item) {
    const auto* task = dynamic_cast<const KTTask*>(item.get());
    // An item that is not a task counts as undated, so sorting by due date puts it at the end.
    return task ? task->dueDate() : 0;
}

} // namespace

HVFilteredTasksListContainerDelegate* HVFilteredTasksListContainer::delegate() const {
    return dynamic_cast<HVFilteredTasksListContainerDelegate*>(ZKFilteredContainer::delegate());
}

HVFilteredTasksListContainerDataSource* HVFilteredTasksListContainer::dataSource() const {
    return dynamic_cast<HVFilteredTasksListContainerDataSource*>(ZKFilteredContainer::dataSource());
}

void HVFilteredTasksListContainer::update() {
    ZKFilteredContainer::update();
    // With counting off, activeTasksCount_ keeps its last value rather than going back to zero.
    if (!needCalculateActiveTasks_) return;
    activeTasksCount_ = std::count_if(array().begin(), array().end(), [](const ZKTreeItemPtr& item) {
        const auto* task = dynamic_cast<const KTTask*>(item.get());
        return task && task->completionState() != 3;
    });
}

void HVFilteredTasksListContainer::sortDataIfNeed(ZKTreeItemArray& items) {
    if (sortType_ == ByTitle) {
        std::vector<std::pair<std::string, ZKTreeItemPtr>> keyed;
        // Each title is lower-cased once here instead of in every comparison. std::move is only a
        // cast, and the pointer moves inside emplace_back after title() has been read.
        for (auto& item : items)
            keyed.emplace_back(TextCase::lowercased(item->title()), std::move(item));
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i] = std::move(keyed[i].second);
    } else if (sortType_ == ByDueDate) {
        std::stable_sort(items.begin(), items.end(), [](const ZKTreeItemPtr& a, const ZKTreeItemPtr& b) {
            // Due dates 0, 50, 20 come out as 20, 50, 0. Two undated items compare as equal, which
            // keeps the ordering strict and leaves them in their given order.
            const double dueA = dueDateOf(a), dueB = dueDateOf(b);
            // Undated (and unreadable) dates go last.
            if (!(dueB > 0)) return dueA > 0;
            return dueA > 0 && dueA < dueB;
        });
    }
}

ZKTreeItemPtr HVFilteredTasksListContainer::objectByID(std::string_view id) const {
    auto* source = dataSource();
    return source ? source->filteredTasksListContainerItemByID(*this, id) : nullptr;
}

std::size_t HVFilteredTasksListContainer::indexOfObjectByID(std::string_view id) const {
    // The temporary pointer from objectByID lives until the end of this statement, so the raw
    // pointer stays valid during the search.
    return indexOfObject(objectByID(id).get());
}

void HVFilteredTasksListContainer::deleteObject(KTTask& task) {
    if (auto* target = delegate()) target->filteredTasksListContainerDeleteObject(*this, task);
}

void HVFilteredTasksListContainer::deleteObjectsArray(const ZKTreeItemArray& tasks) {
    if (auto* target = delegate()) target->filteredTasksListContainerDeleteObjectsArray(*this, tasks);
}

void HVFilteredTasksListContainer::addItem() {
    if (auto* target = delegate()) target->filteredTasksListContainerAddItem(*this);
}

void HVFilteredTasksListContainer::addNewItemAfterItem(KTTask& task) {
    if (auto* target = delegate()) target->filteredTasksListContainerAddItemAfterItem(*this, task);
}
