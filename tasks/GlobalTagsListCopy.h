#pragma once

#include "model/ZKTreeItem.h"
#include "tasks/ZKTreeItemTagList.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class HVTag;
class HVTagsContainer;

// The building steps the tag list models share: one pass over the global list that sorts its tags
// into kept and rejected, the deletion of the rejected ones and the copy the screens read.
namespace GlobalTagsListCopy {

using Tags = std::vector<std::shared_ptr<HVTag>>;

// The application context's global tag list; null without a context or before the model exists.
std::shared_ptr<HVTagsContainer> globalTagsContainer();
// Whether a tag goes into the copy, given the ids of the tags some task links to.
using Selection = std::function<bool(const HVTag& tag, const std::unordered_set<std::string>& linkedIDs)>;

struct Sorted {
    Tags kept;
    // To be deleted from the global list; "No tags" is never among them.
    Tags rejected;
};

// Asks the global list once for the linked tag ids, then walks a snapshot of its tags.
Sorted sortOut(const HVTagsContainer& global, const Selection& selection);
// Deletes each rejected tag itself (one child deletion with its events per tag).
void deleteRejected(HVTagsContainer& global, const Tags& rejected);

// A plain loaded group holding a new HVTag per title, sharing nothing with the global list.
class Copy {
  public:
    explicit Copy(const std::vector<std::string>& titles);
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    const HVTagsContainerProtocol& tags() const { return tags_; }

  private:
    ZKTreeItemPtr item_;
    ZKTreeItemTagList tags_;
};

} // namespace GlobalTagsListCopy
