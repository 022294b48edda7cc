/*
 * Keeps the global tags unique by lower-cased title and answers lookups between titles and ids.
 * addChild sets the id that links and later lookups rely on. Which tags are in use is not known
 * here, so that question goes to the data source.
 */
#include "tasks/HVTagsContainer.h"

#include "tasks/HVNoTagsTag.h"
#include "tasks/HVTagsContainerDataSource.h"
#include "tasks/TextCase.h"
#include "util/ZKDate.h"

const ZKTreeItemClass& HVTagsContainer::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<HVTagsContainer>("HVTagsContainer", ZKTreeItem::treeItemClass())
            .defaultId("HVTagsContainer")
            .alwaysGroup()
            .define();
    return c;
}

HVTagsContainer::HVTagsContainer(Creation c)
    : ZKTreeItem(c), ZKTreeItemTagList(static_cast<ZKTreeItem&>(*this)) {
    auto noTags = create<HVNoTagsTag>();
    noTags->setNeedsReloading(false);
    addChild(noTags);
    setNeedsReloading(false);
}

bool HVTagsContainer::addChild(const ZKTreeItemPtr& child, std::size_t index) {
    // Adding "Work" gives it the id "work"; a later "WORK" finds that id taken and is refused
    // unchanged. A child with an empty title skips the check and keeps its own id.
    if (child && !isLoading() && child->respondsToTitle()) {
        const std::string title = child->title();
        if (!title.empty()) {
            std::string id = TextCase::lowercased(title);
            if (childWithId(id)) return false;
            child->setID(std::move(id));
        }
    }
    return ZKTreeItem::addChild(child, index);
}

std::optional<std::string> HVTagsContainer::idOfTagWithTitle(const std::string& title) const {
    // The comparison is exact, so "work" does not find a tag titled "Work", although both
    // lower-case to the same id.
    for (const auto& child : fastEnumerator())
        if (child->respondsToTitle() && child->title() == title) return child->ID();
    return std::nullopt;
}

std::optional<std::string> HVTagsContainer::titleOfTagWithID(const std::string& id) const {
    ZKTreeItemPtr tag = childWithId(id);
    if (!tag || !tag->respondsToTitle()) return std::nullopt;
    return tag->title();
}

std::unordered_set<std::string> HVTagsContainer::idsOfLinkedTags() const {
    HVTagsContainerDataSource* source = dataSource();
    // Without a source the empty set looks the same to callers as no tag being linked.
    return source ? source->tagsContainerIDsOfLinkedTags(*this) : std::unordered_set<std::string>{};
}

void HVTagsContainer::updateLastUseDateForTagWithID(const std::string& id) {
    if (auto tag = std::dynamic_pointer_cast<HVTag>(childWithId(id)))
        tag->setModificationTimeStamp(ZKDate::date());
}

HVTagsContainerDataSource* HVTagsContainer::dataSource() const {
    // The owner wins even when setDataSource was called; the stored pointer is used only when the
    // owner is not a data source.
    if (auto* holder = dynamic_cast<HVTagsContainerDataSource*>(ownerObject())) return holder;
    return dataSource_;
}
