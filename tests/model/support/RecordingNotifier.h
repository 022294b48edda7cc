#pragma once

#include "model/ZKTreeItemEventsNotifier.h"

#include <functional>
#include <string>
#include <vector>

// Records every event it receives as one line, naming items by id:
//   "will 0 b in a" (parent form), "will 0 b" (plain form), "willArray 0 a [x,y]",
//   "idWill b b->c", "propWill b.text \"x\"", "propDid b.text \"x\"->\"y\"",
//   "heldWill h.held ...", "heldDid h.held ...", "changes a [b.text=\"y\"]", "failed b 3".
class RecordingNotifier : public ZKTreeItemEventsNotifier {
  public:
    // Whether the notifier answers the two optional parent forms.
    bool answersParentForm = true;
    std::vector<std::string> calls;
    // Runs after each recorded call, for handlers that change the tree.
    std::function<void(const std::string& call)> onCall;

    void treeItemWillEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                        const ZKTreeItemArray& items) override;
    void treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                       const ZKTreeItemArray& items) override;
    void treeItemWillEvent(ZKTreeItem* item, ZKTreeItemEventType type) override;
    void treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) override;
    void treeItemActionFailedWithError(ZKTreeItem* item, const ZKError& error) override;
    void treeItemIdWillUpdateFromNewID(ZKTreeItem* item, const std::string& oldId,
                                       const std::string& newId) override;
    void treeItemIdDidUpdateFromNewID(ZKTreeItem* item, const std::string& oldId,
                                      const std::string& newId) override;
    void treeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem* item, const std::string& key,
                                                       const Value& oldValue) override;
    void treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item, const std::string& key,
                                                              const Value& oldValue,
                                                              const Value& newValue) override;
    void treeItemPropertyValueDidChangeWithArray(
        ZKTreeItem* item, const std::vector<ZKTreeItemPropertyChangesObject>& changes) override;
    void treeItemTreeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem* item, const std::string& key,
                                                               const Value& oldValue) override;
    void treeItemTreeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                      const std::string& key,
                                                                      const Value& oldValue,
                                                                      const Value& newValue) override;
    bool respondsToTreeItemWithParentWillEvent() const override { return answersParentForm; }
    void treeItemWithParentWillEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) override;
    bool respondsToTreeItemWithParentDidEvent() const override { return answersParentForm; }
    void treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) override;

  private:
    void record(std::string call);
};
