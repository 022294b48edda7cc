/*
 * Prepares a container for the task list tests: fixed calendar and clock, a home folder of its
 * own, then observation and the saved filter. The fixture is itself the container's data source,
 * so a test changes the preference by setting hideOther.
 */
#pragma once

#include "tasks/KTTasksContainer.h"
#include "tests/support/PinnedCalendarTest.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/CountedTask.h"

#include <memory>
#include <string>
#include <vector>

// A task container in a private home, observed as in a live tree, with a data source whose
// preference hides or shows the default task.
class ContainerTest : public PinnedCalendarTest, public KTTasksContainerDataSource {
  protected:
    void SetUp() override {
        pin("Europe/Berlin", 2);
        setNow("2024-05-06 12:00:00");
        container = ZKTreeItem::create<KTTasksContainer>();
        container->setDataSource(this);
        container->beginObservation();
        container->loadOrCreateFilterObject();
    }

    bool tasksContainerShouldHideOther(const KTTasksContainer&) override { return hideOther; }

    std::shared_ptr<KTTask> addTask(const std::string& title) {
        auto task = countedTask(title);
        // The current count as index asks for the place after the last child, so tasks are listed
        // in the order they were added.
        container->addChild(task, container->totalChildsCount());
        return task;
    }
    static std::vector<std::string> titles(const KTTasksContainer::TasksArray& tasks) {
        std::vector<std::string> result;
        for (const auto& task : tasks)
            result.push_back(task->title());
        return result;
    }
    std::vector<std::string> childTitles() const {
        std::vector<std::string> result;
        for (const auto& child : container->childItems())
            result.push_back(child->title());
        return result;
    }

    TemporaryFolder home;
    // Declared after home because it reads its path. The container comes last and is therefore
    // released while folder and variable still exist.
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    bool hideOther = false;
    std::shared_ptr<KTTasksContainer> container;
};
