#pragma once

#include "tasks/HVTagsContainerProtocol.h"

#include <memory>

class HVTag;
class ZKTreeItem;

// The tag list of any tree item: its children are HVTag items identified by their titles. Filters,
// presets, the tags container and the screens' cached copies keep tags this way. A class that
// derives from it passes itself; it also serves as a view on a plain item. Indexes count every
// child, hidden ones included.
class ZKTreeItemTagList : public virtual HVMutableTagsContainerProtocol {
  public:
    explicit ZKTreeItemTagList(ZKTreeItem& item) : item_(item) {}
    ZKTreeItemTagList(const ZKTreeItemTagList&) = delete;
    ZKTreeItemTagList& operator=(const ZKTreeItemTagList&) = delete;

    // Appends a loaded HVTag with exactly that title through the item's addChild (which may
    // refuse it); no trimming, no duplicate check.
    void addTag(const std::string& title) override;
    void removeTagAtIndex(std::int64_t index) override;
    void removeTagByName(const std::string& title) override;
    std::optional<std::string> tagAtIndex(std::int64_t index) const override;
    std::size_t tagsCount() const override;
    bool containsTag(const std::string& title) const override;
    // The first child with exactly that title, or null.
    std::shared_ptr<HVTag> tagWithTitle(const std::string& title) const;
    // One insertion (one event pair) of a new tag for each title no child has yet, in array order
    // after the current children; a title repeated in the array is added each time.
    void addTagsArray(const std::vector<std::string>& titles) override;
    // One deletion of the first tag of each title found.
    void removeTagsArray(const std::vector<std::string>& titles) override;
    void removeAllTags() override;

  private:
    ZKTreeItem& item_;
};
