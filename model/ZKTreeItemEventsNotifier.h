#pragma once

#include "model/ZKTreeItemArray.h"
#include "model/ZKTreeItemPropertyChangesObject.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <string>
#include <vector>

// Structural changes of a tree.
enum class ZKTreeItemEventType : unsigned {
    ChildAdded = 0,
    ChildDeleted = 1,
    Expanded = 2,
    Collapsed = 3,
    ChildrenReordered = 4,
    ChildrenReplaced = 5,
    LevelChanged = 6,
};

// The receiver of tree-item events. Every ZKTreeItem is one (it forwards to its own notifier);
// the root controller receives the events of the whole tree.
//
// A child event names the child as `item` and the item whose children changed as `parent`; an
// item event names the item as both. The two parent forms are optional: a sender uses them only
// while respondsTo…() answers true, and falls back to the plain form otherwise.
class ZKTreeItemEventsNotifier {
  public:
    virtual ~ZKTreeItemEventsNotifier() = default;

    virtual void treeItemWillEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                                const ZKTreeItemArray& items) = 0;
    virtual void treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                               const ZKTreeItemArray& items) = 0;
    virtual void treeItemWillEvent(ZKTreeItem* item, ZKTreeItemEventType type) = 0;
    virtual void treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) = 0;
    virtual void treeItemActionFailedWithError(ZKTreeItem* item, const ZKError& error) = 0;
    virtual void treeItemIdWillUpdateFromNewID(ZKTreeItem* item, const std::string& oldId,
                                               const std::string& newId) = 0;
    virtual void treeItemIdDidUpdateFromNewID(ZKTreeItem* item, const std::string& oldId,
                                              const std::string& newId) = 0;
    virtual void treeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem* item, const std::string& key,
                                                               const Value& oldValue) = 0;
    virtual void treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                      const std::string& key,
                                                                      const Value& oldValue,
                                                                      const Value& newValue) = 0;
    virtual void
    treeItemPropertyValueDidChangeWithArray(ZKTreeItem* item,
                                            const std::vector<ZKTreeItemPropertyChangesObject>& changes) = 0;
    // The same two for a key whose declared value is a tree item.
    virtual void treeItemTreeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem* item,
                                                                       const std::string& key,
                                                                       const Value& oldValue) = 0;
    virtual void treeItemTreeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                              const std::string& key,
                                                                              const Value& oldValue,
                                                                              const Value& newValue) = 0;

    virtual bool respondsToTreeItemWithParentWillEvent() const { return false; }
    virtual void treeItemWithParentWillEvent(ZKTreeItem*, ZKTreeItem*, ZKTreeItemEventType) {}
    virtual bool respondsToTreeItemWithParentDidEvent() const { return false; }
    virtual void treeItemWithParentDidEvent(ZKTreeItem*, ZKTreeItem*, ZKTreeItemEventType) {}
};
