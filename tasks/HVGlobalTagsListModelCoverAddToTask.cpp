/*
 * Builds the list of tags offered for a typed text and caches it until the text changes or
 * clearCache is called. Linked tags are selected and sorted by last use, rejected ones are deleted
 * from the global list, and only then is the text applied.
 */
#include "tasks/HVGlobalTagsListModelCoverAddToTask.h"

#include "platform/foundation/ZKFunctions.h"
#include "tasks/HVNoTagsTag.h"
#include "tasks/HVTagsContainer.h"

#include <algorithm>

const HVTagsContainerProtocol& HVGlobalTagsListModelCoverAddToTask::filteredTagsContainer() {
    if (cached_) return cached_->tags();
    std::vector<std::string> titles;
    if (const auto global = tagsContainer()) {
        auto sorted = GlobalTagsListCopy::sortOut(*global, [](const HVTag& tag, const auto& linked) {
            return !dynamic_cast<const HVNoTagsTag*>(&tag) && linked.count(tag.ID()) > 0;
        });
        // Equal time stamps, such as several tags at 0, keep the order in which sortOut gave them.
        std::stable_sort(sorted.kept.begin(), sorted.kept.end(), [](const auto& a, const auto& b) {
            return a->modificationTimeStamp() > b->modificationTimeStamp();
        });
        GlobalTagsListCopy::deleteRejected(*global, sorted.rejected);
        const std::string text = filterString_.value_or("");
        // The text narrows only the kept tags, so a tag that fails to match is left out of the
        // copy but not deleted.
        for (const auto& tag : sorted.kept) {
            std::string title = tag->title();
            if (stringContainsIgnoringCase(title, text)) titles.push_back(std::move(title));
        }
    }
    cached_ = std::make_unique<GlobalTagsListCopy::Copy>(titles);
    return cached_->tags();
}

std::shared_ptr<HVTagsContainer> HVGlobalTagsListModelCoverAddToTask::tagsContainer() const {
    return GlobalTagsListCopy::globalTagsContainer();
}

void HVGlobalTagsListModelCoverAddToTask::setFilterString(std::optional<std::string> text) {
    // The copy depends on the text, so references from filteredTagsContainer end here.
    filterString_ = std::move(text);
    clearCache();
}
