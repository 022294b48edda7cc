#include "model/ZKTreeItemTakeOver.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZKTreeItemTakeOver {

namespace {

// The read children an item takes: all of them, or (`beside`) those it lacks, placed among its
// own, which are configured from the read ones.
struct Handover {
    ZKTreeItemPtr to;
    ZKTreeItemArray children;
    std::optional<std::vector<std::string>> childIds;
    bool beside = false;
};

// Takes the children of `read` that `item` and its matching items will take whole out of the read
// tree, so that configuring from it leaves them alone.
void detach(ZKTreeItem& item, ZKTreeItem& read, std::vector<Handover>& handovers) {
    if (&item.zkClass() != &read.zkClass()) return; // configuring replaces it
    if (item.totalChildsCount() == 0 && read.totalChildsCount() > 0) {
        handovers.push_back({item.shared_from_this(), read.childItems(), read.childIdsArray()});
        read.beginLoading();
        read.setChildItems({});
        read.endLoading();
    } else {
        // A live list holding a few items of its own (the default task among every task) takes
        // the others whole too.
        const ZKTreeItemArray all = read.childItems();
        ZKTreeItemArray matched;
        for (const ZKTreeItemPtr& child : all) {
            if (ZKTreeItemPtr mine = item.childWithId(child->ID())) {
                detach(*mine, *child, handovers);
                matched.push_back(child);
            }
        }
        if (matched.size() < all.size()) {
            handovers.push_back({item.shared_from_this(), all, read.childIdsArray(), true});
            read.beginLoading();
            read.setChildItems(matched);
            read.endLoading();
        }
    }
    for (const ZKTreeItemClass::Key* key : read.zkClass().treeItemKeys()) {
        const Value theirs = key->get(read), mine = key->get(item);
        if (theirs.isObject() && mine.isObject()) detach(*mine.object(), *theirs.object(), handovers);
    }
}

} // namespace

void takeOverTree(ZKTreeItem& item, ZKTreeItem& read) {
    const ZKTreeItemArray children = read.childItems();
    auto childIds = read.childIdsArray();
    read.beginLoading();
    read.setChildItems({});
    read.endLoading();
    item.configureWithItem(read);
    item.beginLoading();
    item.setChildItems(children);
    item.setChildIdsArray(std::move(childIds));
    item.endLoading();
    item.treeItemDidConfigure();
}

void takeOverMatching(ZKTreeItem& item, ZKTreeItem& read) {
    std::vector<Handover> handovers;
    detach(item, read, handovers);
    item.configureWithItem(read);
    for (Handover& handover : handovers) {
        ZKTreeItem& to = *handover.to;
        // The read children left in the read tree configured its own, which take their places.
        if (handover.beside)
            for (ZKTreeItemPtr& child : handover.children)
                if (child->parent())
                    if (ZKTreeItemPtr mine = to.childWithId(child->ID())) child = std::move(mine);
        to.beginLoading();
        to.setChildItems(handover.children);
        to.setChildIdsArray(std::move(handover.childIds));
        to.endLoading();
        to.treeItemDidConfigure();
    }
    if (!handovers.empty()) item.treeItemDidConfigure();
}

} // namespace ZKTreeItemTakeOver
