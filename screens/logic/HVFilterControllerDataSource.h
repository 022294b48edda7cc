#pragma once

#include "tasks/HVTagsContainerProtocol.h"

#include <memory>

// Hands the filter panel the filter it edits: any tag list (its tags are the excluded ones); the
// due-date part works only when it is an HVFilterObject. The panel asks again for every change
// and keeps no reference.
class HVFilterControllerDataSource {
  public:
    virtual ~HVFilterControllerDataSource() = default;
    virtual std::shared_ptr<HVMutableTagsContainerProtocol> filterControllerGetFilter() = 0;
};
