#include "model/ZKTreeItemTakeOver.h"

namespace ZKTreeItemTakeOver {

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

} // namespace ZKTreeItemTakeOver
