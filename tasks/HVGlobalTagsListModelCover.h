#pragma once

#include "tasks/GlobalTagsListCopy.h"
#include "tasks/HVTagsContainerProtocol.h"

#include <memory>

class HVGlobalTagsListModelCoverDelegate;

// A screen's cached copy of the global tag list (read from the shared application context on
// every build), with the screen's selection and order. Building also tidies the global list: each
// tag no task links to, other than "No tags", is deleted from it. The base keeps every tag in the
// global order; subclasses replace the two rules.
class HVGlobalTagsListModelCover {
  public:
    HVGlobalTagsListModelCover() = default;
    virtual ~HVGlobalTagsListModelCover() = default;
    HVGlobalTagsListModelCover(const HVGlobalTagsListModelCover&) = delete;
    HVGlobalTagsListModelCover& operator=(const HVGlobalTagsListModelCover&) = delete;

    // The copy, built first when there is none. Building deletes tags from the global list, with
    // events: never read it while walking the global list.
    const HVTagsContainerProtocol& tagsContainer();
    void clearCache() { cached_.reset(); }

    // Non-owning; cleared by its owner.
    HVGlobalTagsListModelCoverDelegate* delegate() const { return delegate_; }
    void setDelegate(HVGlobalTagsListModelCoverDelegate* delegate) { delegate_ = delegate; }

  protected:
    virtual bool shouldTakeTag(const HVTag&, const std::unordered_set<std::string>& /*linkedIDs*/) const {
        return true;
    }
    virtual void sortTagsArray(GlobalTagsListCopy::Tags&) const {}

  private:
    HVGlobalTagsListModelCoverDelegate* delegate_ = nullptr;
    std::unique_ptr<GlobalTagsListCopy::Copy> cached_;
};
