#pragma once

#include "tasks/KTTask.h"

#include <memory>
#include <string>

// A loaded task of the timer's list, ready to be added to a task container.
inline std::shared_ptr<KTTask> countedTask(const std::string& title) {
    auto task = ZKTreeItem::create<KTTask>();
    task->setTitle(title);
    task->setNeedsReloading(false);
    task->setIsSyncingWithPomodoro(true);
    return task;
}
