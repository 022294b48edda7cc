/*
 * Builds the cached tag copy on first read: select, sort, take the titles, delete the rejected
 * tags, then cache. The returned reference belongs to cached_ and ends with clearCache.
 */
#include "tasks/HVGlobalTagsListModelCover.h"

#include "tasks/HVTag.h"
#include "tasks/HVTagsContainer.h"
#include "tasks/KTApplicationContext.h"

const HVTagsContainerProtocol& HVGlobalTagsListModelCover::tagsContainer() {
    if (cached_) return cached_->tags();
    std::vector<std::string> titles;
    if (const auto global = GlobalTagsListCopy::globalTagsContainer()) {
        auto sorted = GlobalTagsListCopy::sortOut(
            *global, [this](const HVTag& tag, const auto& linked) { return shouldTakeTag(tag, linked); });
        sortTagsArray(sorted.kept);
        for (const auto& tag : sorted.kept)
            titles.push_back(tag->title());
        GlobalTagsListCopy::deleteRejected(*global, sorted.rejected);
    }
    // Without a global list an empty copy is cached, and it stays until clearCache.
    cached_ = std::make_unique<GlobalTagsListCopy::Copy>(titles);
    return cached_->tags();
}
