#pragma once

#include "model/ZKObjectWithIDsCollection.h"
#include "model/ZKTreeItemClass.h"
#include "model/ZKTreeItemEventsNotifier.h"
#include "model/ZKTreeItemMergeOption.h"
#include "model/ZKTreeItemSnapshot.h"
#include "platform/foundation/Value.h"
#include "util/IndexPath.h"

#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class ZKTreeItemConvertationToNSDictionaryOption;
template <class T> class ZKIdMap;

// The base of every persisted object: an id, a non-owning parent, ordered owned children, the
// persisted keys of its class (ZKTreeItemClass) and the change events of the tree.
//
// Creation. Items live in std::shared_ptr and are made only by create<T>() (or by a class's
// registry, by name). Constructors take the Creation token and set up what the object owns
// (children, held items, a fixed id); create<T>() then applies the class's default id and runs
// setDefaultValues(), so both always apply, with the object's own class, after every constructor.
//
// Persisted keys. Typed accessors are the API; a persisted setter stores through storeProperty()
// (plain values) or storeHeldItem() (tree items held by the key). That one path lets an observing
// item raise its will-change before the store and its did-change after it, and attaches a held
// item to its holder. valueForKey / setValueForKey reach the same accessors by name.
//
// Events. Each item reports to its events notifier: its parent, its holder, or, at the root, the
// root controller. Property events come from the observing item's store path; structural events
// (ZKTreeItemEventType) from the children operations. Each item forwards what it receives unless
// it is loading or its notifications are off. Loading (configuration, copies, merges, batch
// children operations) silences a subtree; a batch (beginMultipleChanges) collects the plain
// did-changes that reach an item and sends them as one array when it ends.
//
// Parents, notifiers and holders are non-owning; an item clears the links its children and held
// items keep to it before it is destroyed. Handlers may change the tree while an event climbs:
// operations iterate over snapshots of the children.
//
// Memory. Most items of a tree are leaves (every record), so what only a group or a batching
// item needs (children, their index and caches, the child-id list, collected changes) lives in
// one part made on first need; reading an item that has none answers empty and makes nothing.
// An item and its shared control block are one allocation.
class ZKTreeItem : public std::enable_shared_from_this<ZKTreeItem>,
                   public ZKTreeItemEventsNotifier,
                   public ZKObjectWithIDsCollectionDelegate {
  protected:
    // Proof that a constructor runs inside create<T>().
    class Creation {
        Creation() = default;
        friend class ZKTreeItem;
    };

  public:
    using Less = ZKObjectWithIDsCollection::Less;
    using IDsSet = std::unordered_set<std::string>;
    using TreeIds = ZKIdMap<const ZKTreeItem*>;

    explicit ZKTreeItem(Creation);
    ~ZKTreeItem() override;
    ZKTreeItem(const ZKTreeItem&) = delete;
    ZKTreeItem& operator=(const ZKTreeItem&) = delete;

    // A new, fully initialised item of class T (fresh id or the class's default id, then defaults).
    template <class T = ZKTreeItem, class... Args> static std::shared_ptr<T> create(Args&&... args);

    // ---- Class registry -------------------------------------------------------------------------
    static const ZKTreeItemClass& treeItemClass();
    // Every subclass overrides this with `return treeItemClass();` (create<T>() checks it).
    virtual const ZKTreeItemClass& zkClass() const { return treeItemClass(); }
    const std::string& zkClassName() const { return zkClass().name(); }
    // A new default instance of this item's class.
    ZKTreeItemPtr createObject() const { return zkClass().create(); }
    // Runs once after construction and again when an item is configured from no dictionary.
    virtual void setDefaultValues() {}

    // ---- Key-value access by name ---------------------------------------------------------------
    // None, with a logged warning, for a key the class does not have. A class may answer further
    // keys kept outside its stored ones.
    virtual Value valueForKey(std::string_view key) const;
    // Writes through the key's typed setter; false for a key the class does not have.
    virtual bool setValueForKey(const Value& value, std::string_view key);

    // ---- Plain fields ---------------------------------------------------------------------------
    const std::string& ID() const { return id_; }
    ZKTreeItem* parent() const { return parent_; }
    void setParent(ZKTreeItem* parent) { parent_ = parent; }
    ZKTreeItemEventsNotifier* eventsNotifier() const { return notifier_; }
    void setEventsNotifier(ZKTreeItemEventsNotifier* notifier) { notifier_ = notifier; }
    // The item holding this one (or an ancestor) in a persisted key; null for plain children.
    ZKTreeItem* ownerObject() const;
    void setOwnerObject(ZKTreeItem* owner) { owner_ = owner; }
    bool isExpanded() const { return isExpanded_; }
    bool isHidden() const { return isHidden_; }
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    // Set until the item is filled from stored data (or marked loaded by its constructor).
    bool needsReloading() const { return needsReloading_; }
    void setNeedsReloading(bool needsReloading) { needsReloading_ = needsReloading; }
    bool sendChangesNotifications() const { return sendChangesNotifications_; }
    // The stored order of the children's ids, for persistence and merge; none until computed.
    const std::optional<std::vector<std::string>>& childIdsArray() const;
    void setChildIdsArray(std::optional<std::vector<std::string>> ids);
    // setChildIdsArray, answering the list it replaces: a long list handed between trees is moved,
    // and the one it replaces freed where the caller frees the other tree.
    std::optional<std::vector<std::string>> exchangeChildIdsArray(std::optional<std::vector<std::string>> ids);
    const ZKObjectWithIDsCollection& childsCollection() const { return children(); }
    // Makes the group part when the item has none yet: read through the const form.
    ZKObjectWithIDsCollection& childsCollection() { return groupPart().childs; }
    const std::vector<ZKTreeItemPropertyChangesObject>& itemsPropertyChangesArray() const;

    // ---- Identity -------------------------------------------------------------------------------
    // Re-keys the parent's index; raises the id events unless loading. An empty id means none.
    void setID(std::string id);
    bool isSameId(const ZKTreeItem& other) const { return !id_.empty() && id_ == other.id_; }
    // A fresh id for the item; with withProps for the items held by its keys; with deep for children.
    void fixIDsDeep(bool deep, bool withProps = true);
    // Gives every item of the subtree that has no id a fresh one.
    void setupIDs();
    // Depth-first in child order: an item whose id was already met gets a fresh one.
    void fixDuplicatedIDs();
    void fixDuplicatedIDs(IDsSet& seen);
    // setupIDs and fixDuplicatedIDs when the whole subtree is loaded (else a warning); answers
    // whether the ids were checked.
    bool validateIDs();
    // Nothing while loading; with deep, subtrees below an unloaded item are checked on their own.
    void validate(bool deep);
    bool isAllItemsLoaded() const;

    // ---- The tree's id index (see addChild) -----------------------------------------------------
    // Sent to the top of a tree: builds its id index now, which the first add would otherwise
    // build. For a tree read apart, on the thread that reads it, before it goes live.
    void indexTreeIds();
    bool isTreeIndexed() const;
    // Hands the index of a tree read apart to the live tree that takes its items (ZKTreeItemTakeOver).
    // Sent to the read tree's top before anything is taken: its index, or null when it has none or
    // it lists an id twice.
    std::unique_ptr<TreeIds> releaseTreeIds();
    // Sent to each item of the read tree that stays behind, before it goes: its entries are dropped.
    void unlistTreeIn(TreeIds& ids) const;
    // Sent to the live tree's top once its items `took` (in this tree through their parents) hold
    // the read children and nothing else changed the tree: the rest of the live tree is listed
    // beside them, with the live items `placed` among the read children, and the index is this
    // tree's. Nothing is kept when an id would be listed twice.
    void adoptTreeIds(std::unique_ptr<TreeIds> ids, const std::vector<const ZKTreeItem*>& took,
                      const std::vector<const ZKTreeItem*>& placed = {});

    // ---- Copying and configuration from another item -------------------------------------------
    // Same class, id, persisted values (held items copied) and children; not hidden, not modified.
    virtual ZKTreeItemPtr copy() const;
    // A new default instance filled by copyFrom.
    ZKTreeItemPtr copyDeep(bool deep) const;
    // Takes the source's values (held items as deep copies), id, reload and hidden state and
    // modified flag; with deep also copies of its children.
    virtual void copyFrom(const ZKTreeItem& source, bool deep);
    virtual bool shouldCopyProperty(std::string_view) const { return true; }
    // Rebuilds this item in place from the source: present values, id, children reconciled by
    // id (existing children are rebuilt and keep their identity, others are copies), child-id list.
    virtual void configureWithItem(const ZKTreeItem& source);
    // The item's stored state, frozen (ZKTreeItemSnapshot). Only the nodes of items whose stored
    // state or subtree changed since the last call are built anew; the rest are shared. Every
    // change of a stored value, an id or the children drops the item's node and its ancestors'.
    // Defined with the rest of the dictionary form in ZKTreeItemDictionary.cpp.
    ZKTreeItemSnapshot::Ptr snapshot() const;
    // Takes `node`, prepared apart, as the item's node: for an item just brought to store exactly
    // what the node holds, whose children and held items all have their own nodes (so that the next
    // change of any of them drops this one). Ignored while a held item has none.
    void adoptSnapshot(ZKTreeItemSnapshot::Ptr node) const;
    // Rebuilds the item in place from its stored dictionary (none: defaults and no children).
    // Classes that read older stored layouts override it and call this for the standard part.
    // Defined with the rest of the dictionary form in ZKTreeItemDictionary.cpp.
    virtual void configureWithDictionary(const Value& dictionary,
                                         const ZKTreeItemConvertationToNSDictionaryOption& options);
    virtual void treeItemWillConfigure() {}
    virtual void treeItemDidConfigure() {}
    // After children holding a missing or repeated id were given fresh ones.
    virtual void childIDsWereRenewed() {}

    // ---- Three-way merge (defined in ZKTreeItemMerge.cpp) ---------------------------------------
    // Who wins a true conflict when the caller does not say: keep the local value.
    static ZKTreeItemMergeOption mergeOption();
    // Sent to the base item: merges every persisted key, then the child-id list, into `local`.
    // False, and nothing done, without a version or a local item. Overrides call this for the
    // standard part.
    virtual bool mergeWithTo(ZKTreeItem* version, ZKTreeItem* local, ZKTreeItemMergeOption option);
    // Sent to the local root: first gives each further local item of an id already met a fresh id
    // (announced), then merges the version's and the base's subtrees into this one in place,
    // silently (loading). The base may be none.
    virtual bool configureTreeItemWithVersionUsingBase(ZKTreeItem& version, ZKTreeItem* base,
                                                       ZKTreeItemMergeOption option);
    // Whether this item differs from the base (none: yes). Containers override it to ignore
    // automatic progress.
    virtual bool hasUserActionAfterBaseVersion(const ZKTreeItem* base) const;
    // Depth-first pre-order: this item (when asked), then each child's own list; hidden ones too.
    ZKTreeItemArray allElementsArrayWithRoot(bool includeRoot = true) const;

    // ---- Comparison -----------------------------------------------------------------------------
    // Exactly the same class, equal ids (when compared), every key equal (numbers within 0.01;
    // held items only compared with treeItemProperties), and pairwise equal children.
    virtual bool isEqual(const ZKTreeItem& other, bool treeItemProperties = true,
                         bool idsComparision = true) const;
    bool isPropertyForKeyEqualForItem(const ZKTreeItemClass::Key& key, bool treeItemProperties,
                                      const ZKTreeItem& other) const;
    std::strong_ordering compare(const ZKTreeItem& other) const { return id_ <=> other.id_; }
    // The values' own equality in the model: numbers by value across kinds, tree items by isEqual.
    static bool valuesEqual(const Value& a, const Value& b);
    virtual std::string shortDescription() const;

    // ---- Children: adding and deleting ----------------------------------------------------------
    // Whether the item accepts children: flagged, always a group by class, or has children.
    bool isGroup() const;
    void setIsGroup(bool isGroup);
    // Refuses (false, with a logged warning) a non-group receiver, a child whose id is already
    // among the children, the receiver itself or one of its ancestors, and a child that still has
    // a parent. An index beyond the end appends. Raises ChildAdded around the insertion. An id is
    // in one place in a tree: each item of the added subtree whose id is missing, already in this
    // tree or met before in the subtree gets a fresh one before the add is announced; what the tree
    // held keeps its ids. The tree's ids are indexed at its top, so an add costs the size of the
    // added subtree (the index is built again after other changes of the tree's ids or children).
    // While loading, nothing is checked: loads and merges validate the whole tree.
    virtual bool addChild(const ZKTreeItemPtr& child, std::size_t index = ZKNotFound);
    // Whether addChild would take the child, without logging or changing anything.
    bool canAddChild(const ZKTreeItem* child) const;
    // One array event pair and one validation for all; positions are final positions.
    void addChildsArrayAtIndexesArray(const ZKTreeItemArray& items, const std::vector<std::size_t>& indexes);
    // Inserts the items right after the child with that id, or at the front when there is none.
    void addChildsArrayAfterItemWithID(const ZKTreeItemArray& items, std::string_view id);
    // Attaches a child: parent, notifier and the loading, observation and batching depths.
    void configureItemBeforeAdding(ZKTreeItem& child) { attachChild(child, loading_); }
    // Detaches a child: no parent or notifier, not loading.
    void configureItemBeforeRemoving(ZKTreeItem& child);
    // False when the item is not one of the children.
    bool deleteChild(const ZKTreeItem* child);
    bool deleteChildAtIndex(std::size_t visibleIndex);
    // One array event pair and one validation; items that are not children are ignored.
    void deleteChildsArray(const ZKTreeItemArray& items);
    // The same for a large list whose children may hear no loading bracket: the bracket is this item's
    // alone, sparing walks over every child, where each child and held item is a leaf without a loading
    // hook. Held items count too: one with a hook, or a child the will-event's handlers add, widens it.
    void deleteChildsArrayOfLeaves(const ZKTreeItemArray& items);
    void deleteChildsByIDSArray(const std::vector<std::string>& ids);
    // One deletion (and event pair) per child.
    void deleteAllChilds();
    bool deleteFromParent();
    // Deletes the item with that id in this subtree (this item included) from its parent.
    bool deleteItemWithID(std::string_view id);
    bool deleteItem(ZKTreeItem* item);
    // Without `differentParents` deleteChildsArray; with it, each parent in the list deletes its
    // own items with one deleteChildsArray (items without a parent are skipped).
    void deleteChildsArrayWithDifferentParents(const ZKTreeItemArray& items, bool differentParents);
    // Each visible child is tested once, in order: one that fails is deleted (deleteChild), one
    // that passes does the same with its own children.
    void deleteAllNotSatisfyingItems(const std::function<bool(const ZKTreeItem&)>& keep);

    // ---- Children: replacing and ordering -------------------------------------------------------
    // Nothing when the list holds the current children in order; else ChildrenReplaced around the
    // change. Children left out are detached.
    void setChildItems(const ZKTreeItemArray& items);
    // setChildItems with the list that removing the children `removed` and putting `added` in
    // gives (as ZKObjectWithIDsCollection::spliceObjects takes them), attaching and detaching only
    // the children that change. `changed`: the positions, in the new list, of kept children whose
    // stored values the caller changed in the loading bracket this runs in; with the added ones
    // they are all that a list kept in an order must check (childItemsWereSpliced).
    void spliceChildItems(const ZKTreeItemArray& removed,
                          std::vector<std::pair<std::size_t, ZKTreeItemPtr>> added,
                          const std::vector<std::size_t>& changed = {});
    // Every child and the index of them, taken out whole for another item's takeChildItems. They
    // are not detached (this item stays their parent though it no longer lists them): hand them on
    // before they or this item change.
    std::unique_ptr<ZKObjectWithIDsCollection> giveUpChildItems();
    // Set while a take-over moves children between this item and another: the list it holds then
    // is a part of the one it ends with, so what is judged against the whole list waits for that.
    bool isTakingOverChildren() const { return takingOverChildren_; }
    void setTakingOverChildren(bool taking) { takingOverChildren_ = taking; }
    // setChildItems with the list `from` gave up whole: the list and its index are handed over, so
    // only the children are attached, each once and at this item's depth outside its alone
    // brackets, at which they end (a bracket alone around the take need not walk them). The list
    // may hold children of this item put in place of `from`'s of the same id: they stay, and the
    // list is then not `from`'s (childItemsWereTakenFrom is not sent).
    void takeChildItems(std::unique_ptr<ZKObjectWithIDsCollection> children, const ZKTreeItem& from);
    void sortChildsUsingComparator(const Less& less);
    // Moves the child with that id to a gap position among all children (ChildrenReordered).
    bool moveChildToIndex(std::string_view id, std::size_t index);

    // ---- Children: reading (all children) -------------------------------------------------------
    ZKTreeItemArray childItems() const { return childsCollection().toArray(); } // a snapshot
    // The live collection: no changes while it is enumerated.
    const ZKObjectWithIDsCollection& fastEnumerator() const { return childsCollection(); }
    std::size_t totalChildsCount() const { return childsCollection().count(); }
    const ZKTreeItemPtr& totalChildAtIndex(std::size_t index) const {
        return childsCollection().objectAtIndex(index);
    }
    std::size_t totalIndexOfChild(const ZKTreeItem* item) const {
        return childsCollection().indexOfObject(item);
    }
    // The position of that very child among all children; ZKNotFound when it is not one.
    std::size_t totalPositionOf(const ZKTreeItem* child) const;
    ZKTreeItemPtr totalLastObject() const { return childsCollection().lastObject(); }

    // ---- Children: reading (visible children, those not hidden) ---------------------------------
    std::size_t childsCount() const;
    ZKTreeItemPtr childAtIndex(std::size_t index) const; // null beyond the end
    // The visible position of that very child; ZKNotFound for hidden items and non-children.
    std::size_t indexOfChild(const ZKTreeItem* item) const;
    std::size_t indexOfChildWithID(std::string_view id) const;
    ZKTreeItemArray visibleChildItems() const;
    // With deep, expanded visible groups add their own visible children.
    std::size_t visibleChildsCount(bool deep) const;

    // ---- Lookups --------------------------------------------------------------------------------
    // A direct child by id in constant time; with deep the first match in depth-first pre-order.
    ZKTreeItemPtr childWithId(std::string_view id, bool deep = false) const;
    // This item or the first item of its subtree with that id; null for an empty id.
    ZKTreeItemPtr itemByID(std::string_view id) const;
    // Whether an item with the given item's id is in this subtree (not for the item itself).
    bool isParentForItem(const ZKTreeItem* item) const;
    static ZKTreeItemPtr itemFromArrayWithId(const ZKTreeItemArray& items, std::string_view id);

    // ---- Child-id list --------------------------------------------------------------------------
    void addChildID(const std::string& id);
    // For the whole subtree: each item's list becomes the ids of its current children.
    void configureChildsIdsArray();
    std::vector<std::string> currentChildIdsArray() const {
        return childIdsArrayForItemsArray(childsCollection().toArrayUnsafe());
    }
    static std::vector<std::string> childIdsArrayForItemsArray(const ZKTreeItemArray& items);
    // This item's list alone becomes the ids of its current children.
    void calculateChildIdsArray() { setChildIdsArray(currentChildIdsArray()); }
    // Rebuilds the children, recursively, from the child-id lists and a collection of all items.
    virtual void configureWithItemsCollection(const ZKObjectWithIDsCollection& allItems);
    // The same from a flat list, silently (loading): the children are deleted, then for each id of
    // the child-id list the first item of the list with that id leaves its parent, is appended and
    // rebuilds its own children the same way. Ids the list lacks, this item and its ancestors are
    // skipped. The subtree is validated at the end, so a repeated id does not survive.
    void configureWithItemsArray(const ZKTreeItemArray& items);
    // This item and every item of its subtree by id; of equal ids the later in depth-first order.
    std::unordered_map<std::string, ZKTreeItemPtr> itemsWithIDSDictionary() const;
    // The ids of the items that have one, in order.
    static std::vector<std::string> itemsArrayToIDsArray(const ZKTreeItemArray& items);

    // ---- Children: steps of a merge by hand (this item is the base) -----------------------------
    // Each takes the other side's item and the target that receives the result; false, and nothing
    // done, when either is missing.
    // The target deletes (deleteItemWithID) each child that this item has, the version lacks and
    // the target has.
    bool removeItemsRemovedInFrom(const ZKTreeItem* version, ZKTreeItem* target);
    // mergeWithTo, with the default option, for each child of this item that is also a child of both;
    // false at the first merge that fails.
    bool mergeChildsWithTo(ZKTreeItem* version, ZKTreeItem* target);
    // The target's children take the version's order: each is moved (moveChildToIndex) to the
    // position its namesake has in the version.
    bool mergeChildsOrderWithTo(const ZKTreeItem* version, ZKTreeItem* target);
    // Appends to the target a deep copy (with its modified flag) of each child of the version whose
    // id neither this item's nor the target's children have.
    bool copyNewChildsFromTo(const ZKTreeItem* version, ZKTreeItem* target);

    // ---- Observation, loading, batching ---------------------------------------------------------
    // Counted; each applies to the children and held items too.
    void beginObservation();
    void endObservation();
    void setIsObservable(int count);
    bool isObservable() const { return observable_ > 0; }
    void beginLoading();
    virtual void endLoading(); // never below 0
    // A bracket of this item alone: its children and held items keep their depth (those that join
    // meanwhile take this item's, as always, but a list taken whole), and the end runs the class's
    // end of loading without walking them. For a change of a few items of a large tree that
    // brackets each item it writes and ends each item that joined a list.
    void beginLoadingAlone() { ++loading_, ++loadingAlone_; }
    void endLoadingAlone();
    void setIsLoading(int count);
    bool isLoading() const { return loading_ > 0; }
    // Whether the item still loads after one more endLoading.
    bool willBeLoadingAfterOneEndLoading() const { return loading_ > 1; }
    // Applies to the children, not to held items.
    void setSendChangesNotifications(bool send);
    void beginMultipleChanges();
    // Sends what was collected here as one array once the count is back at 0.
    void endMultipleChanges();
    void setIsMultipleChangesEnabled(long count);
    bool isMultipleChangesEnabled() const { return multipleChanges_ != 0; }
    // Runs the block for each child, then for the value of each tree-item key (null for none).
    void forInAllChildsListWithProperties(const std::function<void(ZKTreeItem*)>& block) const;

    // ---- Raising events -------------------------------------------------------------------------
    // An item event names this item as child and parent; a child event one of its children. Nothing
    // while loading or switched off; the did-forms mark this item modified.
    void willEvent(ZKTreeItemEventType type) { childWillEvent(this, type); }
    void didEvent(ZKTreeItemEventType type) { childDidEvent(this, type); }
    void childWillEvent(ZKTreeItem* child, ZKTreeItemEventType type) { raiseChildEvent(child, type, false); }
    void childDidEvent(ZKTreeItem* child, ZKTreeItemEventType type) { raiseChildEvent(child, type, true); }
    bool shouldSendCallBackForItem(const ZKTreeItem* item) const { return item && passesEventsOn(); }

    // ---- Forwarding (ZKTreeItemEventsNotifier) --------------------------------------------------
    // What comes from below goes on to this item's notifier unless this item is loading or switched
    // off. Structural events mark this item modified when it holds the tree they come from, and keep
    // the parent form while the next notifier answers it. A batching item collects the plain
    // did-changes it receives (see endMultipleChanges); one from an item it holds marks it modified.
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
    bool respondsToTreeItemWithParentWillEvent() const override { return true; }
    void treeItemWithParentWillEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) override;
    bool respondsToTreeItemWithParentDidEvent() const override { return true; }
    void treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) override;

    // ---- Children collection delegate ----------------------------------------------------------
    void
    objectWithIDsCollectionWillBeModifiedWithType(ZKObjectWithIDsCollection&,
                                                  ZKObjectWithIDsCollectionModificationType type) override;
    void objectWithIDsCollectionWasModifiedWithType(ZKObjectWithIDsCollection&,
                                                    ZKObjectWithIDsCollectionModificationType type) override;

    // ---- Navigation, expansion, hiding, filtering ----------------------------------------------
    std::size_t level() const;
    // The topmost ancestor through parent links (this item without a parent).
    ZKTreeItem* rootItem() const;
    // Raises Expanded or Collapsed around a real change; never a property event.
    void setIsExpanded(bool isExpanded);
    // With deep (the default) the children get the same flag, also when this item's was equal.
    void setIsHidden(bool isHidden, bool deep = true);
    // Hides this item unless it or a titled descendant contains the text; titled children filter
    // themselves the same way.
    virtual void setFilteredString(const std::string& text);
    bool containElementsWithString(const std::string& text) const;
    // True for an empty text and for items without a title; else a case-insensitive substring test.
    virtual bool containString(const std::string& text) const;
    // Passes the filter object down; the items it concerns apply it to themselves.
    virtual void updateWithFilterObject(const ZKTreeItem* filterObject);
    // Titled items (ZKTreeItemWithTitle) answer true and their title.
    virtual bool respondsToTitle() const { return false; }
    virtual std::string title() const { return {}; }

    // ---- Display lists (ZKTreeItemDisplayList.cpp) ----------------------------------------------
    // Asked of a parent whether its children are shown.
    using ShouldDisplayBlock = std::function<bool(const ZKTreeItem&)>;
    // Deep: nothing for a hidden item, nor for one below the top that the display test refuses;
    // else the item itself (withMainObject), then, unless it is collapsed and not searched, each
    // child's own list with the item included. Not deep: the visible children (never the item
    // itself) while the display test accepts the item or it is the top; a collapsed item that is
    // not searched ends the list at once.
    ZKTreeItemArray toArrayWithMainObject(bool withMainObject, bool withSearch = false,
                                          const ShouldDisplayBlock& shouldDisplay = {},
                                          bool deep = true) const;
    ZKTreeItemArray toArrayWithSearch(bool withSearch, const ShouldDisplayBlock& shouldDisplay = {},
                                      bool deep = true) const {
        return toArrayWithMainObject(false, withSearch, shouldDisplay, deep);
    }
    ZKTreeItemArray toArray() const { return toArrayWithSearch(false); }

    // ---- Index paths (visible positions from this item down) ------------------------------------
    IndexPath indexPath() const;
    ZKTreeItemPtr itemByIndexPath(const IndexPath& path) const;
    // Adds the item to the group at the path without its last index, at that last index.
    bool addItemAtIndexPath(const ZKTreeItemPtr& item, const IndexPath& path);
    // Drops repeated paths and paths inside another listed path, and sorts the rest; none when empty.
    static std::optional<std::vector<IndexPath>> filterAndSortPaths(const std::vector<IndexPath>& paths);
    // Moves the items at the paths before the item at the destination (or to the end of its group).
    bool moveItemsAtPathsToPath(const std::vector<IndexPath>& paths, const IndexPath& destination);

  protected:
    // For a stored value written past storeProperty: the item's node and its ancestors' are stale.
    void storedStateWillChange();

    // Hooks run for every change of the children collection, also while loading.
    virtual void itemChildsArrayWillBeModificatedWithType(ZKObjectWithIDsCollectionModificationType) {}
    virtual void itemChildsArrayWasModificatedWithType(ZKObjectWithIDsCollectionModificationType) {}
    // After spliceChildItems (and the hooks above): the positions, ascending, of the children that
    // joined or whose stored values changed in this loading bracket; every other child kept its
    // values and its order among the kept ones. `gone`: the children that left the list (one moved
    // within it joined it again, so it is among the touched too).
    virtual void childItemsWereSpliced(const std::vector<std::size_t>&, const ZKTreeItemArray& /*gone*/) {}
    // After takeChildItems (and the hooks above): the list came whole from `from`.
    virtual void childItemsWereTakenFrom(const ZKTreeItem&) {}

    // The one store path of persisted keys. `key` must be one of the class's keys.
    template <class T> void storeProperty(std::string_view key, T& field, T value);
    // The same for a key holding a tree item: the new item is held by this one (its notifier and
    // holder, with this item's loading, observation and batching depths), the old one released.
    template <class T>
    void storeHeldItem(std::string_view key, std::shared_ptr<T>& field, std::shared_ptr<T> item);

  private:
    // deleteChildsArray, or deleteChildsArrayOfLeaves with `ofLeaves`.
    void deleteChilds(const ZKTreeItemArray& items, bool ofLeaves);
    // Whether no child or held item could hear a bracket over them: see deleteChildsArrayOfLeaves.
    bool childsAreLeavesWithoutLoadingHooks() const;

    // What only groups and batching items use; see Memory above.
    struct GroupPart {
        ZKObjectWithIDsCollection childs;
        std::optional<std::vector<std::string>> childIdsArray;
        std::vector<ZKTreeItemPropertyChangesObject> changes;
        // The visible children, valid while the stamp is the collection's mutation count.
        std::vector<ZKTreeItem*> visibleChildren;
        std::uint64_t visibleChildrenStamp = 0;
        bool visibleChildrenValid = false;
        // At the top of a tree (no parent): every id of the tree, children deeply, with its item;
        // kept up to date by single adds and deletions, dropped by every other change of the tree's
        // ids or children, which each count one in treeChanges.
        std::unique_ptr<TreeIds> treeIds;
        std::uint64_t treeChanges = 0;
        // Whether the tree held an id twice when its index was built (a load that skipped checks).
        bool treeIdsRepeat = false;
    };
    // Joins the item and its control block in one allocation; destroy() lets the item detach its
    // children and held items while the whole object still exists.
    template <class T> struct Allocator : std::allocator<T> {
        Allocator() = default;
        template <class U> Allocator(const Allocator<U>&) noexcept {}
        template <class U> void destroy(U* item) {
            static_cast<ZKTreeItem*>(item)->prepareForDestruction();
            item->~U();
        }
    };

    static const ZKObjectWithIDsCollection& noChildren();
    // Never makes the group part; groupPart() does, for a change.
    const ZKObjectWithIDsCollection& children() const { return group_ ? group_->childs : noChildren(); }
    GroupPart& groupPart();

    // setID; without `rebuildParentIndex` a parent index left incomplete by duplicate ids is the
    // caller's to rebuild.
    void changeID(std::string id, bool rebuildParentIndex);
    // Fresh ids for the children, depth-first, that have none (without `seen`) or whose id was met
    // already (with it); each parent's index is rebuilt once, after its whole subtree.
    template <class Seen> void renewChildIDs(Seen* seen);
    template <class Visit> void forEachInTree(Visit&& visit) const;
    // Sent to the top of a tree: its id index, built when there is none. Any change of the tree's
    // ids or children drops it: keep no reference across one.
    const TreeIds& treeIds();
    // The same, taken out for a change that keeps it up to date and gives it back with
    // restoreTreeIds; `changes` is the count to pass back.
    std::unique_ptr<TreeIds> takeTreeIds(std::uint64_t& changes);
    // Keeps the index when the only change since it was taken is the one change of the children
    // that it was taken for.
    void restoreTreeIds(std::unique_ptr<TreeIds> ids, std::uint64_t changes);
    // Drops the id index of this item's tree: its ids or children are about to change.
    void treeIdsWillChange();
    // Fresh ids, before this subtree joins the tree with that top, for its items whose id is
    // missing, taken or met before in the subtree.
    void renewIDsTakenIn(ZKTreeItem& root);
    // Lists every id of this subtree with its item (an id listed already keeps its item), not
    // below the items `notBelow`; false when an id was listed under another item.
    bool listTreeIdsIn(TreeIds& ids, const std::vector<const ZKTreeItem*>& notBelow = {}) const;
    std::uint64_t treeChangesCount() const { return group_ ? group_->treeChanges : 0; }
    void insertChild(const ZKTreeItemPtr& child, std::size_t index);
    // Why addChild refuses the child: the warning it logs ("" for none); nothing when it takes it.
    std::optional<const char*> addRefusal(const ZKTreeItem* child) const;
    template <class Store> void changeProperty(std::string_view key, Store&& store);
    // Whether two values have one stored form: bit for bit for numbers (0.0 and -0.0 are stored
    // apart); never for kinds whose equality is looser (Value compares numbers across kinds).
    template <class T> static bool storesSame(const T& a, const T& b);
    // The key when a write of it must be announced now, else null.
    const ZKTreeItemClass::Key* announcedKey(std::string_view key) const;
    void propertyWillChange(const ZKTreeItemClass::Key& key, const Value& oldValue);
    void propertyDidChange(const ZKTreeItemClass::Key& key, const Value& oldValue, const Value& newValue);
    void holdItem(ZKTreeItem* item);
    void releaseHeldItem(ZKTreeItem* item);
    // The depths of `from`, the loading depth given apart.
    void adoptDepthsOf(const ZKTreeItem& from, int loading);
    void setDepths(int loading, int observable, long multipleChanges);
    void attachChild(ZKTreeItem& child, int loading);

    void checkCreatedAs(const ZKTreeItemClass& cls, const std::type_info& type) const;
    void finishCreation();
    void prepareForDestruction();

    bool passesEventsOn() const { return !isLoading() && sendChangesNotifications_; }
    void markIfHolderOfRootOf(const ZKTreeItem& source);
    void raiseChildEvent(ZKTreeItem* child, ZKTreeItemEventType type, bool did);
    void forwardParentForm(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type, bool did);
    void forwardPlainForm(ZKTreeItem* item, ZKTreeItemEventType type, bool did);
    void sendArrayEvent(ZKTreeItemEventType type, const ZKTreeItemArray& items, bool did);
    bool holdsChild(const ZKTreeItem* item) const;
    void addChildsAtPositions(const ZKTreeItemArray& items, const std::vector<std::size_t>& positions);
    // The visible children, rebuilt when the collection or a child's hidden flag changed.
    const std::vector<ZKTreeItem*>& visibleChildren() const;

    int loading_ = 0;
    int loadingAlone_ = 0; // of loading_, this item's own brackets alone
    int observable_ = 0;
    long multipleChanges_ = 0;
    bool isGroup_ = false;
    bool observesKeys_ = false; // the item announces writes of its persisted keys
    bool isExpanded_ = true;
    bool isHidden_ = false;
    bool modified_ = false;
    bool needsReloading_ = true;
    bool sendChangesNotifications_ = true;
    bool emptyChildIds_ = false; // the child-id list of an item without a group part: empty, not none
    bool endsAlone_ = false;     // the end of loading under way is endLoadingAlone's
    bool takingOverChildren_ = false;
    ZKTreeItem* owner_ = nullptr;
    ZKTreeItemEventsNotifier* notifier_ = nullptr;
    std::string id_;
    ZKTreeItem* parent_ = nullptr;
    std::unique_ptr<GroupPart> group_;
    mutable std::size_t visibleIndexInParent_ = ZKNotFound;
    mutable ZKTreeItemSnapshot::Ptr snapshot_;
};

template <class T, class... Args> std::shared_ptr<T> ZKTreeItem::create(Args&&... args) {
    std::shared_ptr<T> item =
        std::allocate_shared<T>(Allocator<T>{}, Creation{}, std::forward<Args>(args)...);
    item->checkCreatedAs(T::treeItemClass(), typeid(T));
    item->finishCreation();
    return item;
}

template <class Store> void ZKTreeItem::changeProperty(std::string_view key, Store&& store) {
    const ZKTreeItemClass::Key* announced = announcedKey(key);
    if (!announced) {
        store();
        return;
    }
    Value oldValue = announced->get(*this);
    propertyWillChange(*announced, oldValue);
    store();
    propertyDidChange(*announced, oldValue, announced->get(*this));
}

template <class T> bool ZKTreeItem::storesSame(const T& a, const T& b) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>)
        return a == b;
    else
        return false;
}

template <class T> void ZKTreeItem::storeProperty(std::string_view key, T& field, T value) {
    // Rewriting the same value keeps the snapshot: loads and updates do that to many items at once.
    if (!storesSame(field, value)) storedStateWillChange();
    changeProperty(key, [&] { field = std::move(value); });
}

template <class T>
void ZKTreeItem::storeHeldItem(std::string_view key, std::shared_ptr<T>& field, std::shared_ptr<T> item) {
    if (field != item) storedStateWillChange();
    changeProperty(key, [&] {
        std::shared_ptr<T> old = std::exchange(field, std::move(item));
        if (old == field) return;
        releaseHeldItem(old.get());
        holdItem(field.get());
    });
}
