/*
 * Keeps tags as child items of a tree item and finds them by exact title. There is no separate
 * list: each call reads or changes the item's children directly, so indexes and counts are those
 * of the item. The array methods first collect what to add or remove and then make a single call
 * on the item, or none if nothing was collected.
 */
#include "tasks/ZKTreeItemTagList.h"

#include "tasks/HVTag.h"

namespace {

std::shared_ptr<HVTag> newTag(const std::string& title) {
    auto tag = ZKTreeItem::create<HVTag>();
    tag->setTitle(title);
    tag->setNeedsReloading(false);
    return tag;
}

// The respondsToTitle test comes first so that title() is asked only of children that have one.
bool hasTitle(const ZKTreeItem& item, const std::string& title) {
    return item.respondsToTitle() && item.title() == title;
}

} // namespace

void ZKTreeItemTagList::addTag(const std::string& title) {
    item_.addChild(newTag(title));
}

void ZKTreeItemTagList::removeTagAtIndex(std::int64_t index) {
    // An index outside the children is ignored, as tagAtIndex answers it with no value.
    if (index < 0 || std::size_t(index) >= item_.totalChildsCount()) return;
    item_.deleteChild(item_.totalChildAtIndex(std::size_t(index)).get());
}

void ZKTreeItemTagList::removeTagByName(const std::string& title) {
    if (auto tag = tagWithTitle(title)) item_.deleteChild(tag.get());
}

std::optional<std::string> ZKTreeItemTagList::tagAtIndex(std::int64_t index) const {
    if (index < 0 || std::size_t(index) >= item_.totalChildsCount()) return std::nullopt;
    const ZKTreeItem& child = *item_.totalChildAtIndex(std::size_t(index));
    if (!child.respondsToTitle()) return std::nullopt;
    return child.title();
}

std::size_t ZKTreeItemTagList::tagsCount() const {
    return item_.totalChildsCount();
}

bool ZKTreeItemTagList::containsTag(const std::string& title) const {
    return tagWithTitle(title) != nullptr;
}

std::shared_ptr<HVTag> ZKTreeItemTagList::tagWithTitle(const std::string& title) const {
    for (const auto& child : item_.fastEnumerator())
        if (hasTitle(*child, title)) return std::dynamic_pointer_cast<HVTag>(child);
    return nullptr;
}

void ZKTreeItemTagList::addTagsArray(const std::vector<std::string>& titles) {
    ZKTreeItemArray tags;
    std::vector<std::size_t> positions;
    // Taken before anything is inserted: with 3 children and two new titles, the positions are 3
    // and 4.
    const std::size_t count = item_.totalChildsCount();
    for (const auto& title : titles) {
        if (containsTag(title)) continue;
        tags.push_back(newTag(title));
        positions.push_back(count + positions.size());
    }
    if (!tags.empty()) item_.addChildsArrayAtIndexesArray(tags, positions);
}

void ZKTreeItemTagList::removeTagsArray(const std::vector<std::string>& titles) {
    ZKTreeItemArray tags;
    for (const auto& title : titles)
        if (auto tag = tagWithTitle(title)) tags.push_back(tag);
    if (!tags.empty()) item_.deleteChildsArray(tags);
}

void ZKTreeItemTagList::removeAllTags() {
    item_.deleteAllChilds();
}
