#pragma once

#include <string>

class HVGlobalTagsListModelCover;

// Told when a tag list model dropped its copy, so that the screen rebuilds.
class HVGlobalTagsListModelCoverDelegate {
  public:
    virtual ~HVGlobalTagsListModelCoverDelegate() = default;
    virtual void globalTagsListModelCoverDidUpdate(HVGlobalTagsListModelCover& model) = 0;
    // Never sent by the models; screens answer it like the first.
    virtual void globalTagsListModelCoverTagsListForTaskWithIDDidUpdate(HVGlobalTagsListModelCover& model,
                                                                        const std::string& taskID) = 0;
};
