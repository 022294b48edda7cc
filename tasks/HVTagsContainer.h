#pragma once

#include "model/ZKTreeItem.h"
#include "tasks/ZKTreeItemTagList.h"

#include <optional>
#include <string>
#include <unordered_set>

class HVTagsContainerDataSource;

// The global tag list of a task list, held by the task container under "tagsContainer". Its
// children are the tags, "No tags" (HVNoTagsTag) first; tasks link to them by id. Outside
// loading a tag added here takes its lower-cased title as id, and a second tag whose title
// differs only in letter case is refused. Loading (stored data, addTagsArray) keeps ids as they
// are and checks nothing.
class HVTagsContainer : public ZKTreeItem, public ZKTreeItemTagList {
  public:
    // Loaded, holding a new "No tags".
    explicit HVTagsContainer(Creation c);
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // Refuses (false, nothing added) a titled child whose lower-cased title is already a child's
    // id; see above.
    bool addChild(const ZKTreeItemPtr& child, std::size_t index = ZKNotFound) override;

    // The id of the first tag with exactly that title (case counts), or none.
    std::optional<std::string> idOfTagWithTitle(const std::string& title) const;
    std::optional<std::string> titleOfTagWithID(const std::string& id) const;
    // The ids of the tags some task links to, from the data source; empty without one.
    std::unordered_set<std::string> idsOfLinkedTags() const;
    // Stamps the tag's last use with now; nothing for an unknown id.
    void updateLastUseDateForTagWithID(const std::string& id);

    // The holder when it answers the questions (the task container), else the one set here;
    // non-owning, cleared by its owner.
    HVTagsContainerDataSource* dataSource() const;
    void setDataSource(HVTagsContainerDataSource* dataSource) { dataSource_ = dataSource; }

  private:
    HVTagsContainerDataSource* dataSource_ = nullptr;
};
