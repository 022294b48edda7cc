/*
 * Rebuilds live items from a frozen snapshot by way of the ordinary dictionary configuration. Each
 * node is turned into a dictionary of its own values without the children, and Nodes, registered
 * as the source of children for the duration of the read, supplies those when an item asks. It
 * finds the node by the position of the item's dictionary in the current Level, then makes the
 * children's list the current Level while they are configured, so the descent follows the tree one
 * list at a time.
 */
#include "model/ZKTreeItemSnapshotRead.h"

#include "model/ZKTreeItemDictionary_p.h"
#include "model/ZKTreeItemSnapshot.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ZKTreeItemSnapshotRead {

namespace {

using ZKTreeItemDictionary::detail::dictionaryOfNode;
using ZKTreeItemDictionary::detail::PointingAt;

// The own values of one list's items, with the nodes whose children they leave out.
struct Level {
    // Parallel to nodes: the same index means the same item, so both are filled and cleared
    // together.
    Value::Array values;
    std::vector<const ZKTreeItemSnapshot*> nodes; // null where the dictionary lists them (a key named so)

    void add(const ZKTreeItemSnapshot& node) {
        values.emplace_back(dictionaryOfNode(node, false));
        // A stored value under the key "children" takes precedence; the null node makes
        // configureChildren decline.
        nodes.push_back(values.back()["children"].isNone() ? &node : nullptr);
    }
    void clear() {
        values.clear();
        nodes.clear();
    }
};

class Nodes final : public ZKTreeItemDictionary::detail::StreamedChildren {
  public:
    // The list whose items are being configured.
    Level* level = nullptr;

    bool configureChildren(ZKTreeItem& item, const Value& stored,
                           const ZKTreeItemConvertationToNSDictionaryOption& options) override {
        if (!level) return false;
        const std::optional<std::size_t> at = ZKTreeItemDictionary::detail::positionIn(level->values, stored);
        // Declining with false leaves the children to what the dictionary itself holds.
        if (!at || !level->nodes[*at]) return false;
        const std::span<const ZKTreeItemSnapshot::Ptr> children = level->nodes[*at]->children();
        Level next;
        // Grandchildren are looked up in next, so it has to be the current level before any child
        // is configured.
        const PointingAt<Level> scope(level, &next);
        if (std::as_const(item).childsCollection().count() == 0) {
            // One child's dictionary at a time, as from a file: a long list never stands in memory.
            auto child = children.begin();
            ZKTreeItemDictionary::detail::addNewChildren(
                item, children.size(),
                [&]() -> const Value* {
                    // The previous child's dictionary is released here, so a returned pointer
                    // holds only until the next call, and the child in progress is at position 0.
                    next.clear();
                    if (child == children.end()) return nullptr;
                    next.add(**child++);
                    return &next.values.front();
                },
                options);
        } else {
            // An item that already has children is given the complete list at once; only the own
            // values of these children are built, and deeper ones still come through the nodes.
            for (const ZKTreeItemSnapshot::Ptr& child : children)
                next.add(*child);
            ZKTreeItemDictionary::configureChildItemsArrayWithArrayOfConfigurationItems(item, next.values,
                                                                                        options);
        }
        return true;
    }
};

} // namespace

ZKTreeItemPtr itemWithSnapshot(const ZKTreeItemSnapshot& snapshot,
                               const ZKTreeItemDictionary::Options& options,
                               const ZKTreeItemClass& receiver) {
    Level root;
    root.add(snapshot);
    const Value& rootValues = root.values.front();
    // A class that reads the stored children itself needs them in the dictionary, so the whole
    // subtree is expanded and no nodes are used.
    if (ZKTreeItemDictionary::detail::classForDictionary(rootValues, receiver)
            .readsStoredChildren(rootValues))
        return ZKTreeItemDictionary::itemWithDictionary(Value(dictionaryOfNode(snapshot, true)), options,
                                                        receiver);
    Nodes nodes;
    const ZKTreeItemDictionary::detail::ReadingFrom reading(nodes);
    const PointingAt<Level> scope(nodes.level, &root);
    return ZKTreeItemDictionary::itemWithDictionary(rootValues, options, receiver);
}

} // namespace ZKTreeItemSnapshotRead
