#pragma once

#include "model/ZKFilterProtocol.h"
#include "tasks/HVTagsContainerProtocol.h"

// A filter with excluded tags (its tag list) and the choice of only the timer's own tasks.
class HVFilterObjectProtocol : public ZKFilterProtocol, public virtual HVMutableTagsContainerProtocol {
  public:
    // Only tasks whose own isSyncingWithPomodoro is set pass.
    virtual bool isSyncingWithPomodoro() const = 0;
    virtual void setIsSyncingWithPomodoro(bool value) = 0;
};
