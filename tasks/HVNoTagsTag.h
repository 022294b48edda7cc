#pragma once

#include "tasks/HVTag.h"

// The pseudo-tag "No tags", first in every tags container: in a filter it stands for the tasks
// without tags. It is never shown among a task's tags.
class HVNoTagsTag : public HVTag {
  public:
    explicit HVNoTagsTag(Creation c) : HVTag(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // "No tags", not translated: filters store it as an excluded title.
    static const std::string& noTagsTitle();
    std::string defaultTitle() const override { return noTagsTitle(); }
};
