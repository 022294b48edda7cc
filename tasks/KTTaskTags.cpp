/*
 * A task's tags are child links that hold only a tag id; the titles live behind the data source,
 * which turns a title into an id and back. Adding resolves the title there, creates the tag if it
 * is unknown and appends a link; removing by title goes from title to id to link. The visible
 * titles are cached in cachedVisibleTagsArray_, and code that changes the links or finishes
 * loading drops that cache for the next read to rebuild.
 */
#include "platform/foundation/ZKLog.h"
#include "tasks/HVLinkForTag.h"
#include "tasks/HVNoTagsTag.h"
#include "tasks/KTTask.h"
#include "tasks/TextCase.h"
#include "util/StringHelpers.h"

#include <algorithm>

void KTTask::addTag(const std::string& rawTitle) {
    std::string title = rawTitle;
    // Every '#' goes, not just a leading one, and before the trim: "# home" becomes " home" and
    // then "home".
    title.erase(std::remove(title.begin(), title.end(), '#'), title.end());
    title = StringHelpers::stringByDeletingSpacesFromStartAndFromEnd(title);
    if (title.empty()) return;
    KTTaskDataSource* source = dataSource();
    std::optional<std::string> id = source ? source->taskIDOfTagWithTitle(*this, title) : std::nullopt;
    if (!id && source) {
        // The add itself returns nothing, so asking for the id again is how a refusal shows.
        source->taskAddTagWithTitle(*this, title);
        id = source->taskIDOfTagWithTitle(*this, title);
        if (!id) {
            // Refused: a tag whose title differs only in letter case holds that id already.
            const std::string sameID = TextCase::lowercased(title);
            if (auto existing = source->taskTitleOfTagWithID(*this, sameID)) {
                title = *existing;
                id = sameID;
            }
        }
    }
    // Tested only now, since the title may just have been replaced by the stored spelling. The
    // test compares ids.
    if (containsTag(title)) {
        ZKLog::log("WARNING::Try to add same tag");
        return;
    }
    // Without a data source the id is missing too, so past this point source is not null.
    if (!id) {
        ZKLog::log("WARNING::Can't add new tag");
        return;
    }
    auto link = create<HVLinkForTag>();
    // The id is set before the link becomes a child, because removeNoTagIDLinks deletes links
    // without one.
    link->setTagID(*id);
    link->setNeedsReloading(false);
    addChild(link);
    cachedVisibleTagsArray_.reset();
    source->taskDidAddLinkForTagWithID(*this, *id);
}

void KTTask::removeTagByName(const std::string& title) {
    KTTaskDataSource* source = dataSource();
    const auto id = source ? source->taskIDOfTagWithTitle(*this, title) : std::nullopt;
    cachedVisibleTagsArray_.reset();
    if (!id) return;
    if (auto link = tagLinkWithTagID(*id)) deleteChild(link.get());
}

void KTTask::removeTagAtIndex(std::int64_t index) {
    cachedVisibleTagsArray_.reset();
    if (index < 0 || std::size_t(index) >= totalChildsCount()) return;
    deleteChild(totalChildAtIndex(std::size_t(index)).get());
}

void KTTask::removeAllTags() {
    cachedVisibleTagsArray_.reset();
    // Deletes every child, whatever its type.
    deleteAllChilds();
}

void KTTask::addTagsArray(const std::vector<std::string>& titles) {
    for (const auto& title : titles)
        addTag(title);
}

void KTTask::removeTagsArray(const std::vector<std::string>& titles) {
    for (const auto& title : titles)
        removeTagByName(title);
}

std::optional<std::string> KTTask::tagAtIndex(std::int64_t index) const {
    // The index counts all children, not the visible titles.
    if (index < 0 || std::size_t(index) >= totalChildsCount()) return std::nullopt;
    const auto* link = dynamic_cast<const HVLinkForTag*>(totalChildAtIndex(std::size_t(index)).get());
    KTTaskDataSource* source = dataSource();
    if (!link || !link->tagID() || !source) return std::nullopt;
    return source->taskTitleOfTagWithID(*this, *link->tagID());
}

bool KTTask::containsTag(const std::string& title) const {
    KTTaskDataSource* source = dataSource();
    const auto id = source ? source->taskIDOfTagWithTitle(*this, title) : std::nullopt;
    return id && containLinkForTagWithID(*id);
}

std::shared_ptr<HVLinkForTag> KTTask::tagLinkWithTagID(const std::string& id) const {
    // A link without an id equals no string, so it never matches. The first match wins.
    for (const auto& child : fastEnumerator())
        if (auto* link = dynamic_cast<HVLinkForTag*>(child.get()); link && link->tagID() == id)
            return std::static_pointer_cast<HVLinkForTag>(child);
    return nullptr;
}

std::optional<std::string> KTTask::visibleTagAtIndex(std::int64_t index) {
    const auto& titles = cachedVisibleTagsArray();
    // Needs the non-const list: building it may delete broken links.
    if (index < 0 || std::size_t(index) >= titles.size()) return std::nullopt;
    return titles[std::size_t(index)];
}

const std::vector<std::string>& KTTask::cachedVisibleTagsArray() {
    if (cachedVisibleTagsArray_) return *cachedVisibleTagsArray_;
    // Before the loop, because deleting children shifts the indexes that tagAtIndex uses.
    removeNoTagIDLinks();
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < tagsCount(); ++i) {
        auto title = tagAtIndex(std::int64_t(i));
        // Skipped links stay children, so the two indexes can differ: with "home", the no-tags
        // title and "work", "work" is visible at 1 but is child 2.
        if (title && *title != HVNoTagsTag::noTagsTitle()) titles.push_back(std::move(*title));
    }
    return cachedVisibleTagsArray_.emplace(std::move(titles));
}

void KTTask::removeNoTagIDLinks() {
    // Collected first and deleted afterwards, so the children do not change while they are being
    // walked.
    ZKTreeItemArray broken;
    for (const auto& child : fastEnumerator())
        if (auto* link = dynamic_cast<HVLinkForTag*>(child.get());
            link && (!link->tagID() || link->tagID()->empty()))
            broken.push_back(child);
    if (!broken.empty()) deleteChildsArray(broken);
}

void KTTask::endLoading() {
    ZKTreeItemWithTitle::endLoading();
    cachedVisibleTagsArray_.reset();
}

void KTTask::itemChildsArrayWasModificatedWithType(ZKObjectWithIDsCollectionModificationType type) {
    ZKTreeItemWithTitle::itemChildsArrayWasModificatedWithType(type);
    cachedVisibleTagsArray_.reset();
}
