#pragma once

#include "tasks/GlobalTagsListCopy.h"
#include "tasks/HVTagsContainerProtocol.h"

#include <memory>
#include <optional>
#include <string>

// The task editor's offer of tags while the user types: every tag some task links to, never
// "No tags", last used first, narrowed to the titles holding the typed text (ignoring case).
// Building tidies the global list like the other tag list models.
class HVGlobalTagsListModelCoverAddToTask {
  public:
    HVGlobalTagsListModelCoverAddToTask() = default;
    HVGlobalTagsListModelCoverAddToTask(const HVGlobalTagsListModelCoverAddToTask&) = delete;
    HVGlobalTagsListModelCoverAddToTask& operator=(const HVGlobalTagsListModelCoverAddToTask&) = delete;

    // The copy, built first when there is none; building deletes tags from the global list.
    const HVTagsContainerProtocol& filteredTagsContainer();
    // The global list itself (globalTagsContainer()).
    std::shared_ptr<HVTagsContainer> tagsContainer() const;
    void clearCache() { cached_.reset(); }

    const std::optional<std::string>& filterString() const { return filterString_; }
    // Stores the text and drops the copy.
    void setFilterString(std::optional<std::string> text);

  private:
    std::optional<std::string> filterString_;
    std::unique_ptr<GlobalTagsListCopy::Copy> cached_;
};
