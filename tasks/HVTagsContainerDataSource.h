#pragma once

#include <string>
#include <unordered_set>

class HVTagsContainer;

// What the tags container asks about the tasks (the task container answers).
class HVTagsContainerDataSource {
  public:
    virtual ~HVTagsContainerDataSource() = default;
    // The ids of every tag that at least one task links to, collected in one pass over the tasks
    // (hidden ones and the default task included).
    virtual std::unordered_set<std::string>
    tagsContainerIDsOfLinkedTags(const HVTagsContainer& container) = 0;
};
