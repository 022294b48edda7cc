#pragma once

#include "tasks/HVGlobalTagsListModelCover.h"

#include <cstddef>
#include <string>

// The filter panel's tag list: "No tags" first, then every tag some task links to, by id in
// character-code order.
class HVGlobalTagsListModeCoverSearchList : public HVGlobalTagsListModelCover {
  public:
    // Drops the copy and tells the delegate.
    void update();
    // The index of the first tag with exactly that title; ZKNotFound when there is none.
    static std::size_t indexOfObjectInArray(const GlobalTagsListCopy::Tags& tags, const std::string& title);

  protected:
    bool shouldTakeTag(const HVTag& tag, const std::unordered_set<std::string>& linkedIDs) const override;
    void sortTagsArray(GlobalTagsListCopy::Tags& tags) const override;
};
