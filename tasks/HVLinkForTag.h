#pragma once

#include "model/ZKTreeItem.h"

#include <optional>
#include <string>

// A task's link to a tag of the tags container, by the tag's id. The tag may since have been
// deleted: such a dangling link still counts but has no title.
class HVLinkForTag : public ZKTreeItem {
  public:
    explicit HVLinkForTag(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // ---- Persisted keys -------------------------------------------------------------------------
    const std::optional<std::string>& tagID() const { return tagID_; }
    void setTagID(std::optional<std::string> id);

  private:
    std::optional<std::string> tagID_;
};
