#pragma once

#include "tasks/KTTask.h"

// The built-in task "Other" (id "KTDefaultTask") that collects the work done without a chosen
// task. The task container keeps it as its last child; the task list never completes or deletes it.
class KTDefaultTask : public KTTask {
  public:
    explicit KTDefaultTask(Creation c) : KTTask(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // The task defaults; it always belongs to the timer's list.
    void setDefaultValues() override;
    std::string defaultTitle() const override { return "Other"; }
    // The localized "Other".
    std::string localizedTitle() const override;
};
