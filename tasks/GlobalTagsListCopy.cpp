/*
 * Splits the work on the global tag list so that sortOut only reads it and deleteRejected changes
 * it afterwards from the collected pointers; no tag is deleted during the walk.
 */
#include "tasks/GlobalTagsListCopy.h"

#include "tasks/HVNoTagsTag.h"
#include "tasks/HVTagsContainer.h"
#include "tasks/KTApplicationContext.h"

namespace GlobalTagsListCopy {

std::shared_ptr<HVTagsContainer> globalTagsContainer() {
    KTApplicationContext* context = KTApplicationContext::shared();
    return context ? context->tagsContainer() : nullptr;
}

Sorted sortOut(const HVTagsContainer& global, const Selection& selection) {
    const std::unordered_set<std::string> linked = global.idsOfLinkedTags();
    Sorted sorted;
    for (const auto& child : global.childItems()) {
        auto tag = std::dynamic_pointer_cast<HVTag>(child);
        if (!tag) continue;
        // A "No tags" item that the selection refuses lands in neither list: the copy lacks it,
        // the global list keeps it.
        if (selection(*tag, linked))
            sorted.kept.push_back(tag);
        else if (!dynamic_cast<const HVNoTagsTag*>(tag.get()))
            sorted.rejected.push_back(tag);
    }
    return sorted;
}

void deleteRejected(HVTagsContainer& global, const Tags& rejected) {
    for (const auto& tag : rejected)
        global.deleteChild(tag.get());
}

// Members initialise in declaration order, so item_ must stay declared before tags_, which binds
// to it.
Copy::Copy(const std::vector<std::string>& titles) : item_(ZKTreeItem::create<ZKTreeItem>()), tags_(*item_) {
    item_->setIsGroup(true);
    item_->setNeedsReloading(false);
    tags_.addTagsArray(titles);
}

} // namespace GlobalTagsListCopy
