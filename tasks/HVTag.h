#pragma once

#include "tasks/ZKTreeItemWithTitle.h"

// A shared label. In the tags container its id is its lower-cased title; in filters and cached
// lists only its title counts.
class HVTag : public ZKTreeItemWithTitle {
  public:
    explicit HVTag(Creation c) : ZKTreeItemWithTitle(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // ---- Persisted keys, after the title --------------------------------------------------------
    // When a task was last linked to the tag (seconds since 1970, 0 = never).
    double modificationTimeStamp() const { return modificationTimeStamp_; }
    void setModificationTimeStamp(double timeStamp);

  private:
    double modificationTimeStamp_ = 0;
};
