/*
 * Supplies the filter panel's selection and order to the base class, which calls shouldTakeTag and
 * then sortTagsArray while building its copy. update only drops that copy; the next read of
 * tagsContainer builds a new one.
 */
#include "tasks/HVGlobalTagsListModeCoverSearchList.h"

#include "tasks/HVGlobalTagsListModelCoverDelegate.h"
#include "tasks/HVNoTagsTag.h"

#include <algorithm>

void HVGlobalTagsListModeCoverSearchList::update() {
    // The copy goes first, so a delegate that reads the list inside the callback gets a fresh one.
    clearCache();
    if (delegate()) delegate()->globalTagsListModelCoverDidUpdate(*this);
}

std::size_t HVGlobalTagsListModeCoverSearchList::indexOfObjectInArray(const GlobalTagsListCopy::Tags& tags,
                                                                      const std::string& title) {
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i]->title() == title) return i;
    return ZKNotFound;
}

bool HVGlobalTagsListModeCoverSearchList::shouldTakeTag(
    const HVTag& tag, const std::unordered_set<std::string>& linkedIDs) const {
    return dynamic_cast<const HVNoTagsTag*>(&tag) || linkedIDs.count(tag.ID()) > 0;
}

void HVGlobalTagsListModeCoverSearchList::sortTagsArray(GlobalTagsListCopy::Tags& tags) const {
    std::stable_sort(tags.begin(), tags.end(),
                     [](const auto& a, const auto& b) { return a->ID() < b->ID(); });
    // A stable partition keeps the id order just made: "work", "No tags", "home" end as "No tags",
    // "home", "work".
    std::stable_partition(tags.begin(), tags.end(),
                          [](const auto& tag) { return tag->title() == HVNoTagsTag::noTagsTitle(); });
}
