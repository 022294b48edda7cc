#include "model/ZKTreeItem.h"

#include "model/ZKIdMap.h"
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <unordered_set>

namespace {

// Registered at load time, so that creation by name finds the base class.

// Fetches the item a few places after `at` into the cache: a list read apart (every record) lies
// cold in memory, and a walk over it is one miss after another.
void fetchAhead(const ZKTreeItemArray& items, std::size_t at) {
    constexpr std::size_t kAhead = 8;
    if (at + kAhead >= items.size()) return;
    const char* next = reinterpret_cast<const char*>(items[at + kAhead].get());
    for (std::size_t offset = 0; offset < sizeof(ZKTreeItem); offset += 64)
        __builtin_prefetch(next + offset, 1);
}

template <class Step> void forEachFetchedAhead(const ZKTreeItemArray& items, Step&& step) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        fetchAhead(items, i);
        step(*items[i]);
    }
}

// A leaf whose class adds nothing to the end of loading: a bracket over it runs no handler.
// Creation makes every item's registry that of its own class (checkCreatedAs).
bool isQuietLeaf(const ZKTreeItem& item) {
    const ZKTreeItemClass& cls = item.zkClass();
    return !cls.hasLoadingHook() && cls.treeItemKeys().empty() && item.totalChildsCount() == 0;
}

// Runs `step` on every child and held item of `item`. Steps that only set links or counts walk the
// live children: large lists are loaded often. Steps that can raise events (ending a batch) walk a
// snapshot, since a handler may change the children. Ending a load snapshots only from the first
// child that is not a quiet leaf: until then no handler ran, and lists of records have none.
enum class Walk { Live, Snapshot, LoadingEnd };
template <class Step>
void forEachChildAndHeldItem(const ZKTreeItem& item, Step&& step, Walk walk = Walk::Live) {
    const ZKTreeItemArray& live = item.fastEnumerator().toArrayUnsafe();
    std::size_t i = 0;
    for (; i < live.size() && (walk == Walk::Live || (walk == Walk::LoadingEnd && isQuietLeaf(*live[i]))); ++i) {
        fetchAhead(live, i);
        step(*live[i]);
    }
    if (i < live.size()) forEachFetchedAhead(ZKTreeItemArray(live.begin() + std::ptrdiff_t(i), live.end()), step);
    for (const ZKTreeItemClass::Key* key : item.zkClass().treeItemKeys())
        if (ZKTreeItem* held = key->get(item).object().get()) step(*held);
}

// The ids met so far, for renewChildIDs: a plain set, or a tree's id index.
struct SeenIDs {
    ZKTreeItem::IDsSet& ids;
    bool contains(const ZKTreeItem& item) const { return ids.contains(item.ID()); }
    void insert(const ZKTreeItem& item) { ids.insert(item.ID()); }
};
// The tree's ids and those met in a subtree that is about to join it. The subtree's are copies: a
// hook run by a renewal may take an item out of the subtree. The tree's are asked for each time: a
// hook may change the tree and drop its index.
template <class InTree> struct SeenInTree {
    InTree inTree;
    ZKTreeItem::IDsSet added;
    bool contains(const ZKTreeItem& item) const { return inTree(item.ID()) || added.contains(item.ID()); }
    void insert(const ZKTreeItem& item) { added.insert(item.ID()); }
};

} // namespace

// ---- Creation and destruction --------------------------------------------------------------------

ZKTreeItem::ZKTreeItem(Creation) : id_(generateUuid()) {}

ZKTreeItem::~ZKTreeItem() = default;

const ZKObjectWithIDsCollection& ZKTreeItem::noChildren() {
    static const ZKObjectWithIDsCollection none;
    return none;
}

ZKTreeItem::GroupPart& ZKTreeItem::groupPart() {
    if (!group_) {
        group_ = std::make_unique<GroupPart>();
        group_->childs.setDelegate(this);
        if (emptyChildIds_) group_->childIdsArray.emplace();
    }
    return *group_;
}

const ZKTreeItemClass& ZKTreeItem::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<ZKTreeItem>("ZKTreeItem")
            .key("isExpanded", &ZKTreeItem::isExpanded, &ZKTreeItem::setIsExpanded)
            .key("isGroup", &ZKTreeItem::isGroup, &ZKTreeItem::setIsGroup)
            .define();
    return c;
}

void ZKTreeItem::checkCreatedAs(const ZKTreeItemClass& cls, const std::type_info& type) const {
    if (cls.type() != type)
        throw std::logic_error(std::string("tree-item class ") + type.name() +
                               " does not declare treeItemClass()");
    if (&zkClass() != &cls)
        throw std::logic_error("tree-item class " + cls.name() + " does not override zkClass()");
}

void ZKTreeItem::finishCreation() {
    if (const auto& id = zkClass().defaultId()) setID(*id);
    setDefaultValues();
}

// Runs while the whole object still exists (Allocator::destroy), so held items can be reached
// through the class's keys.
void ZKTreeItem::prepareForDestruction() {
    // Children and held items may outlive this item elsewhere; none may keep a link to it.
    forEachChildAndHeldItem(*this, [this](ZKTreeItem& item) {
        if (item.parent_ == this) item.parent_ = nullptr;
        if (item.owner_ == this) item.owner_ = nullptr;
        if (item.notifier_ == this) item.notifier_ = nullptr;
    });
}

// ---- Key-value access ----------------------------------------------------------------------------

Value ZKTreeItem::valueForKey(std::string_view key) const {
    const ZKTreeItemClass::Key* k = zkClass().key(key);
    if (!k) {
        ZKLog::log("WARNING: valueForUndefinedKey:%s", std::string(key).c_str());
        return {};
    }
    return k->get(*this);
}

bool ZKTreeItem::setValueForKey(const Value& value, std::string_view key) {
    const ZKTreeItemClass::Key* k = zkClass().key(key);
    if (!k) return false;
    k->set(*this, value);
    return true;
}

ZKTreeItem* ZKTreeItem::ownerObject() const {
    if (owner_) return owner_;
    return parent_ ? parent_->ownerObject() : nullptr;
}

// ---- The store path of persisted keys -----------------------------------------------------------

const ZKTreeItemClass::Key* ZKTreeItem::announcedKey(std::string_view key) const {
    if (!observesKeys_ || !passesEventsOn()) return nullptr;
    return zkClass().key(key);
}

void ZKTreeItem::propertyWillChange(const ZKTreeItemClass::Key& key, const Value& oldValue) {
    if (!observesKeys_ || !passesEventsOn() || !notifier_) return;
    if (key.holdsTreeItem())
        notifier_->treeItemTreeItemPropertyValueWillChangeForKeyOldValue(this, key.name, oldValue);
    else
        notifier_->treeItemPropertyValueWillChangeForKeyOldValue(this, key.name, oldValue);
}

void ZKTreeItem::propertyDidChange(const ZKTreeItemClass::Key& key, const Value& oldValue,
                                   const Value& newValue) {
    // Checked again: the will-change handler may have changed the state.
    if (!observesKeys_ || !passesEventsOn() || valuesEqual(oldValue, newValue)) return;
    modified_ = true;
    if (!notifier_) return;
    if (key.holdsTreeItem())
        notifier_->treeItemTreeItemPropertyValueDidChangeForKeyOldValueNewValue(this, key.name, oldValue,
                                                                                newValue);
    else
        notifier_->treeItemPropertyValueDidChangeForKeyOldValueNewValue(this, key.name, oldValue, newValue);
}

void ZKTreeItem::storedStateWillChange() {
    // An item without a node has no ancestor with one: nodes are built whole subtrees at a time.
    for (ZKTreeItem* item = this; item && item->snapshot_;
         item = item->parent_ ? item->parent_ : item->owner_)
        item->snapshot_.reset();
}

void ZKTreeItem::holdItem(ZKTreeItem* item) {
    if (!item) return;
    item->owner_ = this;
    item->notifier_ = this;
    item->adoptDepthsOf(*this, loading_);
}

void ZKTreeItem::releaseHeldItem(ZKTreeItem* item) {
    if (!item || item->owner_ != this) return;
    item->owner_ = nullptr;
    if (item->notifier_ == this) item->notifier_ = nullptr;
    item->setIsLoading(0);
}

void ZKTreeItem::adoptDepthsOf(const ZKTreeItem& from, int loading) {
    setDepths(loading, from.observable_, from.multipleChanges_);
}

void ZKTreeItem::setDepths(int loading, int observable, long multipleChanges) {
    // setIsLoading, setIsObservable and setIsMultipleChangesEnabled in one walk: a list taken whole
    // attaches every record.
    loading_ = loading;
    loadingAlone_ = 0;
    if (observable != 0 && observable_ == 0) observesKeys_ = true;
    if (observable == 0 && observable_ != 0) observesKeys_ = false;
    observable_ = observable;
    multipleChanges_ = multipleChanges;
    forEachChildAndHeldItem(*this, [&](ZKTreeItem& next) { next.setDepths(loading, observable, multipleChanges); });
}

// ---- Identity ------------------------------------------------------------------------------------

void ZKTreeItem::setID(std::string id) {
    changeID(std::move(id), true);
}

void ZKTreeItem::changeID(std::string id, bool rebuildParentIndex) {
    if (id == id_) return;
    storedStateWillChange();
    treeIdsWillChange();
    // The events name the id the item had when asked, even if a handler renames it meanwhile;
    // a load, which sets every item's id and announces nothing, moves it out instead of copying.
    const bool announce = !isLoading() && notifier_;
    std::string oldId = announce ? id_ : std::string();
    if (announce) notifier_->treeItemIdWillUpdateFromNewID(this, oldId, id);
    const auto rename = [&] {
        std::string previous = std::exchange(id_, std::move(id));
        if (!announce) oldId = std::move(previous);
    };
    if (parent_) {
        ZKObjectWithIDsCollection& siblings = parent_->groupPart().childs;
        siblings.changeIDOfObjectWithID(id_, rename);
        // With duplicate ids among the siblings the entry re-keyed may not have been this item's.
        if (rebuildParentIndex && !siblings.isIndexComplete()) siblings.rebuildIndex();
    } else {
        rename();
    }
    if (!isLoading() && notifier_) notifier_->treeItemIdDidUpdateFromNewID(this, oldId, id_);
}

void ZKTreeItem::fixIDsDeep(bool deep, bool withProps) {
    setID(generateUuid());
    if (withProps) {
        for (const ZKTreeItemClass::Key* key : zkClass().treeItemKeys()) {
            if (key->name.empty()) continue;
            Value held = key->get(*this);
            if (held.isObject()) held.object()->fixIDsDeep(true, withProps);
        }
    }
    if (deep)
        for (const auto& child : childItems())
            child->fixIDsDeep(deep, withProps);
}

void ZKTreeItem::setupIDs() {
    if (id_.empty()) fixIDsDeep(false, false);
    renewChildIDs<SeenIDs>(nullptr);
}

void ZKTreeItem::fixDuplicatedIDs() {
    IDsSet seen;
    fixDuplicatedIDs(seen);
}

void ZKTreeItem::fixDuplicatedIDs(IDsSet& seen) {
    while (seen.contains(id_))
        fixIDsDeep(false, false);
    if (!id_.empty()) seen.insert(id_);
    SeenIDs met{seen};
    renewChildIDs(&met);
}

template <class Seen> void ZKTreeItem::renewChildIDs(Seen* seen) {
    // Rebuilding the index after each renamed child while duplicates remain would be quadratic in
    // the children: it is rebuilt once, below.
    bool renewed = false;
    for (const auto& child : childItems()) {
        while (seen ? seen->contains(*child) : child->id_.empty()) {
            child->changeID(generateUuid(), false);
            renewed = true;
        }
        if (seen && !child->id_.empty()) seen->insert(*child);
        child->renewChildIDs(seen);
    }
    if (!renewed) return;
    groupPart().childs.rebuildIndex();
    childIDsWereRenewed();
}

bool ZKTreeItem::validateIDs() {
    if (!isAllItemsLoaded()) {
        ZKLog::log("WARNING::Try to validate IDs but not all child IDs loaded yet");
        return false;
    }
    setupIDs();
    fixDuplicatedIDs();
    return true;
}

void ZKTreeItem::validate(bool deep) {
    if (isLoading()) return;
    // Once a subtree's ids are checked, every subtree inside it holds too: only subtrees below an
    // unloaded item need a check of their own.
    if (validateIDs() || !deep) return;
    for (const auto& child : childItems())
        child->validate(true);
}

bool ZKTreeItem::isAllItemsLoaded() const {
    if (needsReloading_) return false;
    return std::all_of(children().begin(), children().end(),
                       [](const auto& child) { return child->isAllItemsLoaded(); });
}

// ---- The tree's id index -------------------------------------------------------------------------

template <class Visit> void ZKTreeItem::forEachInTree(Visit&& visit) const {
    std::vector<const ZKTreeItem*> pending{this};
    while (!pending.empty()) {
        const ZKTreeItem* item = pending.back();
        pending.pop_back();
        // A visit that answers false keeps the walk out of the item's children.
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, const ZKTreeItem&>, bool>) {
            if (!visit(*item)) continue;
        } else {
            visit(*item);
        }
        for (const auto& child : item->children())
            pending.push_back(child.get());
    }
}

std::string_view ZKIdMapIdInValue<const ZKTreeItem*>::idOf(const ZKTreeItem* item) {
    return item->ID();
}

const ZKTreeItem::TreeIds& ZKTreeItem::treeIds() {
    GroupPart& part = groupPart();
    if (!part.treeIds) {
        // Sized for the tree and the adds of a while: grown by doubling from empty, the table of a
        // large tree ended up to twice the room it needs.
        std::size_t count = 0;
        forEachInTree([&](const ZKTreeItem& item) { count += item.id_.empty() ? 0 : 1; });
        part.treeIds = std::make_unique<TreeIds>(count + count / 16);
        part.treeIdsRepeat = !listTreeIdsIn(*part.treeIds);
    }
    return *part.treeIds;
}

std::unique_ptr<ZKTreeItem::TreeIds> ZKTreeItem::takeTreeIds(std::uint64_t& changes) {
    treeIds();
    changes = group_->treeChanges;
    return std::move(group_->treeIds);
}

bool ZKTreeItem::listTreeIdsIn(TreeIds& ids, const std::vector<const ZKTreeItem*>& notBelow) const {
    // A take hands over thousands of items side by side.
    std::vector<const ZKTreeItem*> stops = notBelow;
    std::sort(stops.begin(), stops.end());
    bool unique = true;
    forEachInTree([&](const ZKTreeItem& item) {
        if (!item.id_.empty() && *ids.tryEmplace(item.id_, &item).first != &item) unique = false;
        return !std::binary_search(stops.begin(), stops.end(), &item);
    });
    return unique;
}

void ZKTreeItem::restoreTreeIds(std::unique_ptr<TreeIds> ids, std::uint64_t changes) {
    if (!parent_ && group_ && group_->treeChanges == changes + 1) group_->treeIds = std::move(ids);
}

void ZKTreeItem::indexTreeIds() {
    treeIds();
}

bool ZKTreeItem::isTreeIndexed() const {
    return group_ && group_->treeIds;
}

std::unique_ptr<ZKTreeItem::TreeIds> ZKTreeItem::releaseTreeIds() {
    if (!group_ || group_->treeIdsRepeat) return nullptr;
    return std::move(group_->treeIds);
}

void ZKTreeItem::unlistTreeIn(TreeIds& ids) const {
    forEachInTree([&](const ZKTreeItem& item) {
        if (const ZKTreeItem* const* listed = ids.find(item.id_); listed && *listed == &item)
            ids.erase(item.id_);
    });
}

void ZKTreeItem::adoptTreeIds(std::unique_ptr<TreeIds> ids, const std::vector<const ZKTreeItem*>& took,
                              const std::vector<const ZKTreeItem*>& placed) {
    // Below the takers, the read items themselves: listed already.
    if (!ids || parent_ || !listTreeIdsIn(*ids, took)) return;
    for (const ZKTreeItem* item : placed)
        if (!item->listTreeIdsIn(*ids)) return;
    GroupPart& part = groupPart();
    part.treeIds = std::move(ids);
    part.treeIdsRepeat = false;
}

void ZKTreeItem::treeIdsWillChange() {
    // Entries view the items' own ids: a renamed or departed item must not stay listed.
    ZKTreeItem* root = rootItem();
    if (!root->group_) return;
    root->group_->treeIds.reset();
    ++root->group_->treeChanges;
}

void ZKTreeItem::renewIDsTakenIn(ZKTreeItem& root) {
    setupIDs();
    const auto inTree = [&root](const std::string& id) { return root.treeIds().find(id) != nullptr; };
    SeenInTree<decltype(inTree)> seen{inTree, {}};
    while (seen.contains(*this))
        changeID(generateUuid(), true);
    seen.insert(*this);
    renewChildIDs(&seen);
}

// ---- Copying -------------------------------------------------------------------------------------

ZKTreeItemPtr ZKTreeItem::copy() const {
    ZKTreeItemPtr copy = createObject();
    copy->beginLoading();
    for (const auto& key : zkClass().keys())
        key.copy(*this, *copy);
    copy->setID(id_);
    copy->needsReloading_ = false;
    // Children the class makes itself are kept only where this item has them too.
    ZKTreeItemArray copiedChildren;
    for (const auto& child : children().toArrayUnsafe()) {
        ZKTreeItemPtr existing = copy->childWithId(child->ID());
        if (existing)
            existing->configureWithItem(*child);
        else
            existing = child->copy();
        copiedChildren.push_back(existing);
    }
    copy->setChildItems(copiedChildren);
    copy->setChildIdsArray(childIdsArray());
    copy->endLoading();
    return copy;
}

ZKTreeItemPtr ZKTreeItem::copyDeep(bool deep) const {
    ZKTreeItemPtr copy = createObject();
    copy->copyFrom(*this, deep);
    return copy;
}

void ZKTreeItem::copyFrom(const ZKTreeItem& source, bool deep) {
    // The source may be one of this item's own children, which the deep copy replaces.
    const std::shared_ptr<const ZKTreeItem> keepSource = source.weak_from_this().lock();
    beginLoading();
    for (const auto& key : zkClass().keys()) {
        const ZKTreeItemClass::Key* sourceKey = source.zkClass().key(key.name);
        if (!sourceKey || !source.shouldCopyProperty(key.name)) continue;
        Value value = sourceKey->get(source);
        if (value.isObject()) value = Value(value.object()->copyDeep(true));
        key.set(*this, value);
    }
    setID(source.id_);
    needsReloading_ = source.needsReloading_;
    setIsHidden(source.isHidden_);
    if (deep) {
        ZKTreeItemArray copies;
        copies.reserve(source.children().count());
        for (const auto& child : source.children().toArrayUnsafe())
            copies.push_back(child->copyDeep(true));
        setChildItems(copies);
    }
    modified_ = source.modified_;
    endLoading();
}

void ZKTreeItem::configureWithItem(const ZKTreeItem& source) {
    // The source may lie in this item's own subtree, which the rebuild replaces.
    const std::shared_ptr<const ZKTreeItem> keepSource = source.weak_from_this().lock();
    treeItemWillConfigure();
    beginLoading();
    for (const auto& key : zkClass().keys()) {
        const ZKTreeItemClass::Key* sourceKey = source.zkClass().key(key.name);
        if (!sourceKey) continue;
        Value value = sourceKey->get(source);
        if (value.isNone()) continue;
        Value current = key.get(*this);
        if (value.isObject()) {
            if (current.isObject())
                current.object()->configureWithItem(*value.object());
            else
                key.set(*this, Value(value.object()->copy()));
        } else if (!valuesEqual(current, value)) {
            key.set(*this, value);
        }
    }
    setID(source.id_);
    Value::Array sources(source.children().begin(), source.children().end());
    ZKTreeItemDictionary::configureChildItemsArrayWithArrayOfConfigurationItems(*this, sources, {});
    setChildIdsArray(source.childIdsArray());
    endLoading();
    treeItemDidConfigure();
}

// ---- Comparison ----------------------------------------------------------------------------------

bool ZKTreeItem::isEqual(const ZKTreeItem& other, bool treeItemProperties, bool idsComparision) const {
    if (&zkClass() != &other.zkClass()) return false;
    if (idsComparision && id_ != other.id_) return false;
    // A value stored exactly alike is equal without boxing both sides: most compared items are copies.
    for (const auto& key : zkClass().keys())
        if (!key.same(*this, other) && !isPropertyForKeyEqualForItem(key, treeItemProperties, other))
            return false;
    if (children().count() != other.children().count()) return false;
    for (std::size_t i = 0; i < children().count(); ++i)
        if (!children().objectAtIndex(i)->isEqual(*other.children().objectAtIndex(i), treeItemProperties,
                                                  idsComparision))
            return false;
    return true;
}

bool ZKTreeItem::isPropertyForKeyEqualForItem(const ZKTreeItemClass::Key& key, bool treeItemProperties,
                                              const ZKTreeItem& other) const {
    const Value mine = key.get(*this), theirs = key.get(other);
    if (mine.isNone() && theirs.isNone()) return true;
    if ((!mine.isNone() && !theirs.isNone()) || (!mine.isObject() && !theirs.isObject())) {
        if (!treeItemProperties && mine.isObject()) return true;
        if (valuesEqual(mine, theirs)) return true;
        // A missing value on the other side reads as 0.
        return mine.isNumber() && std::fabs(mine.toDouble() - theirs.toDouble()) < 0.01;
    }
    // One side none, the other a held item.
    return !treeItemProperties;
}

bool ZKTreeItem::valuesEqual(const Value& a, const Value& b) {
    if (a.isObject() && b.isObject()) return a.object() == b.object() || a.object()->isEqual(*b.object());
    return a == b;
}

std::string ZKTreeItem::shortDescription() const {
    char level[32];
    std::snprintf(level, sizeof level, "%3zu", this->level());
    return "ID = " + id_ + ", level = " + level;
}

// ---- Children: adding ----------------------------------------------------------------------------

bool ZKTreeItem::isGroup() const {
    return isGroup_ || zkClass().isAlwaysGroup() || children().count() > 0;
}

void ZKTreeItem::setIsGroup(bool isGroup) {
    storeProperty("isGroup", isGroup_, isGroup);
}

std::optional<const char*> ZKTreeItem::addRefusal(const ZKTreeItem* child) const {
    if (!isGroup()) return "WARNING::Try to add child into item instead of group";
    if (!child) return "";
    if (children().containsObject(child)) return "WARNING::NewChild is already child of this item";
    if (child == this || child->isParentForItem(this)) return "WARNING::NewChild is parent of self";
    // It would stay listed by its first parent too: an item in two places.
    if (child->parent_) return "WARNING::NewChild still has a parent";
    return std::nullopt;
}

namespace {

// Whether the id index at the top of a tree (its group part) can be kept up to date through a
// change: there is one, and it lists no id twice (erasing that entry would hide the other item).
template <class GroupPart> bool canKeepTreeIds(const GroupPart* part) {
    return part && part->treeIds && !part->treeIdsRepeat;
}

} // namespace

bool ZKTreeItem::canAddChild(const ZKTreeItem* child) const {
    return !addRefusal(child);
}

bool ZKTreeItem::addChild(const ZKTreeItemPtr& child, std::size_t index) {
    if (const auto refusal = addRefusal(child.get())) {
        if (**refusal) ZKLog::log("%s", *refusal);
        return false;
    }
    const bool checked = !isLoading();
    // Renewed while the subtree is on its own: the add is announced with its final ids. Renewals
    // there change nothing in this tree.
    if (checked) child->renewIDsTakenIn(*rootItem());
    const std::uint64_t before = rootItem()->treeChangesCount(), childBefore = child->treeChangesCount();
    const std::string idBefore = checked ? child->ID() : std::string();
    childWillEvent(child.get(), ZKTreeItemEventType::ChildAdded);
    // A handler that changed the tree, or the child (its id, or items below it), may have brought
    // in one of the ids.
    if (checked && (rootItem()->treeChangesCount() != before || child->treeChangesCount() != childBefore ||
                    child->ID() != idBefore))
        child->renewIDsTakenIn(*rootItem());
    ZKTreeItem& root = *rootItem();
    std::uint64_t changes = 0;
    // An add while loading builds no index (a load adds every item), but keeps one up to date.
    std::unique_ptr<TreeIds> ids =
        checked || canKeepTreeIds(root.group_.get()) ? root.takeTreeIds(changes) : nullptr;
    insertChild(child, index);
    if (ids && child->listTreeIdsIn(*ids)) root.restoreTreeIds(std::move(ids), changes);
    childDidEvent(child.get(), ZKTreeItemEventType::ChildAdded);
    return true;
}

void ZKTreeItem::insertChild(const ZKTreeItemPtr& child, std::size_t index) {
    groupPart().childs.insertObjectAtIndex(child, std::min(index, children().count()));
    configureItemBeforeAdding(*child);
}

void ZKTreeItem::addChildsArrayAtIndexesArray(const ZKTreeItemArray& items,
                                              const std::vector<std::size_t>& indexes) {
    if (items.size() != indexes.size())
        throw std::invalid_argument("addChildsArrayAtIndexesArray: one position is needed per item");
    addChildsAtPositions(items, indexes);
}

void ZKTreeItem::addChildsArrayAfterItemWithID(const ZKTreeItemArray& items, std::string_view id) {
    // The anchor's position among all children: positions of the adds count hidden children too.
    const std::size_t anchor = totalPositionOf(childWithId(id).get());
    std::vector<std::size_t> positions(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        positions[i] = anchor == ZKNotFound ? i : anchor + 1 + i;
    addChildsAtPositions(items, positions);
}

void ZKTreeItem::addChildsAtPositions(const ZKTreeItemArray& items,
                                      const std::vector<std::size_t>& positions) {
    sendArrayEvent(ZKTreeItemEventType::ChildAdded, items, false);
    if (!isLoading()) {
        // The single adds below check nothing (loading); the validation at the end covers this
        // item's subtree only.
        std::unordered_set<const ZKTreeItem*> met;
        for (const auto& item : items)
            if (canAddChild(item.get()) && met.insert(item.get()).second) item->renewIDsTakenIn(*rootItem());
    }
    beginLoading();
    // Ascending positions fill the smaller ones first, so each is a final position.
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return positions[a] < positions[b]; });
    for (std::size_t i : order)
        addChild(items[i], positions[i]);
    endLoading();
    validate(true);
    modified_ = true;
    sendArrayEvent(ZKTreeItemEventType::ChildAdded, items, true);
}

void ZKTreeItem::attachChild(ZKTreeItem& child, int loading) {
    // Changes inside the child now count at the top of this tree.
    if (child.group_) child.group_->treeIds.reset();
    child.parent_ = this;
    child.adoptDepthsOf(*this, loading);
    child.notifier_ = this;
}

void ZKTreeItem::configureItemBeforeRemoving(ZKTreeItem& child) {
    child.notifier_ = nullptr;
    child.parent_ = nullptr;
    child.setIsLoading(0);
}

// ---- Children: deleting --------------------------------------------------------------------------

bool ZKTreeItem::holdsChild(const ZKTreeItem* item) const {
    if (!item) return false;
    if (children().objectByID(item->ID()).get() == item) return true;
    // Only a collection with duplicate or empty ids holds children its index does not name.
    if (children().isIndexComplete()) return false;
    return std::any_of(children().begin(), children().end(),
                       [&](const auto& child) { return child.get() == item; });
}

std::size_t ZKTreeItem::totalPositionOf(const ZKTreeItem* child) const {
    if (!child) return ZKNotFound;
    const auto& all = children().toArrayUnsafe();
    auto found = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.get() == child; });
    return found == all.end() ? ZKNotFound : std::size_t(found - all.begin());
}

bool ZKTreeItem::deleteChild(const ZKTreeItem* child) {
    if (!holdsChild(child)) return false;
    // Kept alive through the events and the removal.
    ZKTreeItemPtr owned = const_cast<ZKTreeItem*>(child)->shared_from_this();
    childWillEvent(owned.get(), ZKTreeItemEventType::ChildDeleted);
    ZKLog::log("TREEITEM::Deleted from model %s \"%s\"", owned->isGroup() ? "Group" : "Item",
               owned->shortDescription().c_str());
    configureItemBeforeRemoving(*owned);
    ZKTreeItem& root = *rootItem();
    std::uint64_t changes = 0;
    // Kept up to date where there is one; a deletion does not build it.
    std::unique_ptr<TreeIds> ids = canKeepTreeIds(root.group_.get()) ? root.takeTreeIds(changes) : nullptr;
    // That very child: a sibling equal to it (a record stored twice) stays, with its parent.
    groupPart().childs.removeObjectIdenticalTo(owned.get());
    if (ids) {
        owned->unlistTreeIn(*ids);
        root.restoreTreeIds(std::move(ids), changes);
    }
    childDidEvent(owned.get(), ZKTreeItemEventType::ChildDeleted);
    return true;
}

bool ZKTreeItem::deleteChildAtIndex(std::size_t visibleIndex) {
    ZKTreeItemPtr child = childAtIndex(visibleIndex);
    return child && deleteChild(child.get());
}

void ZKTreeItem::deleteChildsArray(const ZKTreeItemArray& items) { deleteChilds(items, false); }

void ZKTreeItem::deleteChildsArrayOfLeaves(const ZKTreeItemArray& items) { deleteChilds(items, true); }

bool ZKTreeItem::childsAreLeavesWithoutLoadingHooks() const {
    // Held items hear a bracket over the whole tree as the children do; they are few, so asked first.
    for (const ZKTreeItemClass::Key* key : zkClass().treeItemKeys())
        if (const ZKTreeItem* held = key->get(*this).object().get(); held && !isQuietLeaf(*held))
            return false;
    return std::all_of(fastEnumerator().begin(), fastEnumerator().end(),
                       [&](const ZKTreeItemPtr& child) { return isQuietLeaf(*child); });
}

void ZKTreeItem::deleteChilds(const ZKTreeItemArray& items, bool ofLeaves) {
    // Only actual children, and exactly those (each once): a sibling or another item with a
    // child's id must neither be taken out, nor stay listed without its parent, nor be announced.
    ZKTreeItemArray children;
    std::unordered_set<const ZKTreeItem*> taken;
    for (const auto& item : items)
        if (holdsChild(item.get()) && taken.insert(item.get()).second) children.push_back(item);
    if (children.empty()) return;
    sendArrayEvent(ZKTreeItemEventType::ChildDeleted, children, false);
    // Asked once the will-event's handlers have run: they may have added a child that hears it.
    const bool alone = ofLeaves && childsAreLeavesWithoutLoadingHooks();
    alone ? beginLoadingAlone() : beginLoading();
    for (const auto& child : children)
        configureItemBeforeRemoving(*child);
    // Kept up to date, as by a single deletion: rebuilt, it would cost the next add a walk of the
    // whole tree.
    ZKTreeItem& root = *rootItem();
    std::uint64_t changes = 0;
    std::unique_ptr<TreeIds> ids = canKeepTreeIds(root.group_.get()) ? root.takeTreeIds(changes) : nullptr;
    groupPart().childs.removeObjectsIdenticalTo(children);
    if (ids) {
        for (const auto& child : children)
            child->unlistTreeIn(*ids);
        root.restoreTreeIds(std::move(ids), changes);
    }
    alone ? endLoadingAlone() : endLoading();
    validate(true);
    modified_ = true;
    sendArrayEvent(ZKTreeItemEventType::ChildDeleted, children, true);
}

void ZKTreeItem::deleteChildsByIDSArray(const std::vector<std::string>& ids) {
    ZKTreeItemArray items;
    for (const auto& id : ids)
        if (ZKTreeItemPtr child = childWithId(id)) items.push_back(std::move(child));
    deleteChildsArray(items);
}

void ZKTreeItem::deleteAllChilds() {
    for (const auto& child : childItems())
        deleteChild(child.get());
}

bool ZKTreeItem::deleteFromParent() {
    return parent_ && parent_->deleteChild(this);
}

bool ZKTreeItem::deleteItemWithID(std::string_view id) {
    ZKTreeItemPtr item = itemByID(id);
    return item && item->parent_ && item->deleteFromParent();
}

bool ZKTreeItem::deleteItem(ZKTreeItem* item) {
    return item && item->parent_ && item->deleteFromParent();
}

// ---- Children: replacing and ordering ------------------------------------------------------------

namespace {

// Items that another parent still lists leave its list before they join this one: a parent left
// out of the tree (deleted by a merge) would otherwise go on listing a child that moved, and its
// next change of children would unlink that child from the tree it lives in.
template <class Items> void leaveFormerParents(const ZKTreeItem& joining, const Items& items) {
    std::unordered_map<ZKTreeItem*, ZKTreeItemArray> leaving;
    for (const ZKTreeItemPtr& child : items) {
        ZKTreeItem* former = child->parent();
        if (former && former != &joining && former->childWithId(child->ID()) == child)
            leaving[former].push_back(child);
    }
    for (auto& [former, children] : leaving)
        former->childsCollection().removeObjectsIdenticalTo(children);
}

} // namespace

void ZKTreeItem::setChildItems(const ZKTreeItemArray& items) {
    if (items == children().toArrayUnsafe()) return;
    willEvent(ZKTreeItemEventType::ChildrenReplaced);
    ZKTreeItemArray old = children().toArray();
    leaveFormerParents(*this, items);
    groupPart().childs.setItemsArrayStorage(items);
    forEachFetchedAhead(items, [this](ZKTreeItem& child) { configureItemBeforeAdding(child); });
    // A sorted list of the kept children, not a set: the lists can be every record.
    std::vector<const ZKTreeItem*> kept;
    kept.reserve(items.size());
    for (const auto& child : items)
        kept.push_back(child.get());
    std::sort(kept.begin(), kept.end());
    for (const auto& child : old)
        if (!std::binary_search(kept.begin(), kept.end(), child.get()) && child->parent_ == this)
            configureItemBeforeRemoving(*child);
    validate(true);
    didEvent(ZKTreeItemEventType::ChildrenReplaced);
}

void ZKTreeItem::spliceChildItems(const ZKTreeItemArray& removed,
                                  std::vector<std::pair<std::size_t, ZKTreeItemPtr>> added,
                                  const std::vector<std::size_t>& changed) {
    if (removed.empty() && added.empty() && changed.empty()) return;
    willEvent(ZKTreeItemEventType::ChildrenReplaced);
    std::vector<std::size_t> touched;
    touched.reserve(added.size() + changed.size());
    ZKTreeItemArray joining;
    joining.reserve(added.size());
    for (const auto& [at, child] : added) {
        touched.push_back(at);
        joining.push_back(child);
    }
    // Kept up to date, as by single adds and deletions, unless a joining item brings an id the
    // tree holds: a sync's change of a long list would otherwise cost the next add a walk of the
    // whole tree.
    ZKTreeItem& root = *rootItem();
    std::uint64_t changes = 0;
    std::unique_ptr<TreeIds> ids = canKeepTreeIds(root.group_.get()) ? root.takeTreeIds(changes) : nullptr;
    // Also without a child in or out: the collection's hooks hear of every splice. It refuses a
    // null child before anything changes.
    const ZKTreeItemArray gone = groupPart().childs.spliceObjects(removed, std::move(added));
    // Out of the tree before the joining items leave their former parents: a former parent's hook
    // that changes its subtree, one that left here, must not change this tree's index. A child
    // moved within the list left and joined it.
    for (const auto& child : gone) {
        if (holdsChild(child.get())) continue;
        if (child->parent_ != this) {
            ids.reset(); // another item claims it: it may still be in the tree
            continue;
        }
        configureItemBeforeRemoving(*child);
        if (ids) child->unlistTreeIn(*ids);
    }
    // Leaving another parent's list of this tree is a change of its own, which drops the index.
    leaveFormerParents(*this, joining);
    for (const auto& child : joining)
        configureItemBeforeAdding(*child);
    if (ids && std::all_of(joining.begin(), joining.end(),
                           [&](const auto& child) { return child->listTreeIdsIn(*ids); }))
        root.restoreTreeIds(std::move(ids), changes);
    validate(true);
    touched.insert(touched.end(), changed.begin(), changed.end());
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    childItemsWereSpliced(touched, gone);
    didEvent(ZKTreeItemEventType::ChildrenReplaced);
}

std::unique_ptr<ZKObjectWithIDsCollection> ZKTreeItem::giveUpChildItems() {
    auto given = std::make_unique<ZKObjectWithIDsCollection>();
    if (totalChildsCount() == 0) return given;
    willEvent(ZKTreeItemEventType::ChildrenReplaced);
    given->takeObjectsFrom(groupPart().childs);
    didEvent(ZKTreeItemEventType::ChildrenReplaced);
    return given;
}

void ZKTreeItem::takeChildItems(std::unique_ptr<ZKObjectWithIDsCollection> children, const ZKTreeItem& from) {
    if (!children || (children->count() == 0 && totalChildsCount() == 0)) return;
    willEvent(ZKTreeItemEventType::ChildrenReplaced);
    const ZKTreeItemArray old = this->children().toArray();
    groupPart().childs.takeObjectsFrom(*children);
    const int depth = loading_ - loadingAlone_;
    forEachFetchedAhead(this->children().toArrayUnsafe(),
                        [&](ZKTreeItem& child) { attachChild(child, depth); });
    bool ownKept = false;
    for (const auto& child : old) {
        if (holdsChild(child.get()))
            ownKept = true;
        else if (child->parent_ == this)
            configureItemBeforeRemoving(*child);
    }
    validate(true);
    if (!ownKept) childItemsWereTakenFrom(from);
    didEvent(ZKTreeItemEventType::ChildrenReplaced);
}

void ZKTreeItem::sortChildsUsingComparator(const Less& less) {
    if (!less) return;
    willEvent(ZKTreeItemEventType::ChildrenReordered);
    storedStateWillChange(); // reordering tells the collection's delegate nothing
    groupPart().childs.sortUsingComparator(less);
    didEvent(ZKTreeItemEventType::ChildrenReordered);
}

bool ZKTreeItem::moveChildToIndex(std::string_view id, std::size_t index) {
    ZKTreeItemPtr item = itemByID(id);
    if (!item || item->parent_ != this) return false;
    const std::size_t from = totalPositionOf(item.get());
    if (from == ZKNotFound) return false;
    if (from == index) return true;
    willEvent(ZKTreeItemEventType::ChildrenReordered);
    storedStateWillChange();
    const bool moved = groupPart().childs.moveObjectFromIndexToIndex(from, index);
    didEvent(ZKTreeItemEventType::ChildrenReordered);
    return moved;
}

// ---- Children: visible positions -----------------------------------------------------------------

const std::vector<ZKTreeItem*>& ZKTreeItem::visibleChildren() const {
    static const std::vector<ZKTreeItem*> none;
    if (!group_) return none;
    GroupPart& group = *group_;
    if (group.visibleChildrenValid && group.visibleChildrenStamp == group.childs.mutationCount())
        return group.visibleChildren;
    group.visibleChildren.clear();
    for (const auto& child : group.childs) {
        child->visibleIndexInParent_ = child->isHidden_ ? ZKNotFound : group.visibleChildren.size();
        if (!child->isHidden_) group.visibleChildren.push_back(child.get());
    }
    group.visibleChildrenStamp = group.childs.mutationCount();
    group.visibleChildrenValid = true;
    return group.visibleChildren;
}

std::size_t ZKTreeItem::childsCount() const {
    return visibleChildren().size();
}

ZKTreeItemPtr ZKTreeItem::childAtIndex(std::size_t index) const {
    const auto& visible = visibleChildren();
    return index < visible.size() ? visible[index]->shared_from_this() : nullptr;
}

std::size_t ZKTreeItem::indexOfChild(const ZKTreeItem* item) const {
    if (!item || item->isHidden_) return ZKNotFound;
    const auto& visible = visibleChildren();
    const std::size_t index = item->visibleIndexInParent_;
    return index < visible.size() && visible[index] == item ? index : ZKNotFound;
}

std::size_t ZKTreeItem::indexOfChildWithID(std::string_view id) const {
    if (id.empty()) return ZKNotFound;
    ZKTreeItemPtr child = children().isIndexComplete() ? children().objectByID(id)
                                                       : itemFromArrayWithId(children().toArrayUnsafe(), id);
    return indexOfChild(child.get());
}

ZKTreeItemArray ZKTreeItem::visibleChildItems() const {
    ZKTreeItemArray items;
    for (ZKTreeItem* child : visibleChildren())
        items.push_back(child->shared_from_this());
    return items;
}

std::size_t ZKTreeItem::visibleChildsCount(bool deep) const {
    std::size_t count = 0;
    for (ZKTreeItem* child : visibleChildren()) {
        ++count;
        if (deep && child->isGroup() && child->isExpanded_) count += child->visibleChildsCount(true);
    }
    return count;
}

// ---- Lookups -------------------------------------------------------------------------------------

ZKTreeItemPtr ZKTreeItem::childWithId(std::string_view id, bool deep) const {
    if (!deep) return children().objectByID(id);
    for (const auto& child : children()) {
        if (child->id_ == id) return child;
        if (ZKTreeItemPtr found = child->childWithId(id, true)) return found;
    }
    return nullptr;
}

ZKTreeItemPtr ZKTreeItem::itemByID(std::string_view id) const {
    if (id.empty()) return nullptr;
    if (id_ == id) return std::const_pointer_cast<ZKTreeItem>(shared_from_this());
    for (const auto& child : children())
        if (ZKTreeItemPtr found = child->itemByID(id)) return found;
    return nullptr;
}

bool ZKTreeItem::isParentForItem(const ZKTreeItem* item) const {
    return item && item != this && itemByID(item->id_) != nullptr;
}

ZKTreeItemPtr ZKTreeItem::itemFromArrayWithId(const ZKTreeItemArray& items, std::string_view id) {
    auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item->ID() == id; });
    return found == items.end() ? nullptr : *found;
}

// ---- Child-id list -------------------------------------------------------------------------------

const std::optional<std::vector<std::string>>& ZKTreeItem::childIdsArray() const {
    static const std::optional<std::vector<std::string>> none, empty{std::in_place};
    if (group_) return group_->childIdsArray;
    return emptyChildIds_ ? empty : none;
}

void ZKTreeItem::setChildIdsArray(std::optional<std::vector<std::string>> ids) {
    // A merge gives every leaf an empty list: that needs no group part.
    if (!group_ && (!ids || ids->empty())) {
        emptyChildIds_ = ids.has_value();
        return;
    }
    groupPart().childIdsArray = std::move(ids);
}

std::optional<std::vector<std::string>> ZKTreeItem::exchangeChildIdsArray(std::optional<std::vector<std::string>> ids) {
    std::optional<std::vector<std::string>> old = group_ ? std::move(group_->childIdsArray) : childIdsArray();
    setChildIdsArray(std::move(ids));
    return old;
}

void ZKTreeItem::addChildID(const std::string& id) {
    auto& ids = groupPart().childIdsArray;
    if (!ids) ids.emplace();
    if (std::find(ids->begin(), ids->end(), id) == ids->end()) ids->push_back(id);
}

void ZKTreeItem::configureChildsIdsArray() {
    if (totalChildsCount() == 0) return setChildIdsArray(std::vector<std::string>());
    if (!group_->childIdsArray) group_->childIdsArray.emplace();
    // Rewritten in place: each text keeps its capacity, so most ids are not allocated again. One
    // pass over the children: a child's lists below it change no child's id.
    std::vector<std::string>& ids = *group_->childIdsArray;
    const auto& items = group_->childs.toArrayUnsafe();
    ids.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        fetchAhead(items, i);
        items[i]->configureChildsIdsArray();
        ids[i] = items[i]->ID();
    }
}

std::vector<std::string> ZKTreeItem::childIdsArrayForItemsArray(const ZKTreeItemArray& items) {
    std::vector<std::string> ids;
    ids.reserve(items.size());
    for (const auto& item : items)
        ids.push_back(item->ID());
    return ids;
}

void ZKTreeItem::configureWithItemsCollection(const ZKObjectWithIDsCollection& allItems) {
    beginLoading();
    ZKTreeItemArray kept;
    if (const auto& ids = childIdsArray()) {
        for (const auto& id : *ids) {
            ZKTreeItemPtr item = allItems.objectByID(id);
            if (!item) continue;
            kept.push_back(std::move(item));
            kept.back()->configureWithItemsCollection(allItems);
        }
    }
    setChildItems(kept);
    endLoading();
}

// ---- Observation, loading, batching --------------------------------------------------------------

void ZKTreeItem::forInAllChildsListWithProperties(const std::function<void(ZKTreeItem*)>& block) const {
    // A snapshot: the block may change the children.
    for (const auto& child : childItems())
        block(child.get());
    for (const ZKTreeItemClass::Key* key : zkClass().treeItemKeys()) {
        Value held = key->get(*this);
        block(held.object().get());
    }
}

namespace {

void forEachDescendantStep(const ZKTreeItem& item, void (ZKTreeItem::*step)(), Walk walk = Walk::Live) {
    forEachChildAndHeldItem(
        item, [step](ZKTreeItem& next) { (next.*step)(); }, walk);
}

} // namespace

void ZKTreeItem::beginObservation() {
    if (observable_ == 0) observesKeys_ = true;
    ++observable_;
    forEachDescendantStep(*this, &ZKTreeItem::beginObservation);
}

void ZKTreeItem::endObservation() {
    if (observable_ < 2) {
        observable_ = 0;
        observesKeys_ = false;
    } else {
        --observable_;
    }
    forEachDescendantStep(*this, &ZKTreeItem::endObservation);
}

void ZKTreeItem::setIsObservable(int count) {
    if (count != 0 && observable_ == 0) observesKeys_ = true;
    if (count == 0 && observable_ != 0) observesKeys_ = false;
    observable_ = count;
    forEachChildAndHeldItem(*this, [count](ZKTreeItem& next) { next.setIsObservable(count); });
}

void ZKTreeItem::beginLoading() {
    ++loading_;
    forEachDescendantStep(*this, &ZKTreeItem::beginLoading);
}

void ZKTreeItem::endLoading() {
    loading_ = loading_ < 2 ? 0 : loading_ - 1;
    if (endsAlone_ && loadingAlone_ > 0) --loadingAlone_;
    loadingAlone_ = std::min(loadingAlone_, loading_);
    // Overrides run their hooks after this, so the alone form reaches them through the virtual call.
    if (!std::exchange(endsAlone_, false)) forEachDescendantStep(*this, &ZKTreeItem::endLoading, Walk::LoadingEnd);
}

void ZKTreeItem::endLoadingAlone() {
    endsAlone_ = true;
    endLoading();
}

void ZKTreeItem::setIsLoading(int count) {
    loading_ = count;
    loadingAlone_ = 0; // the brackets alone it was in were its former place's
    forEachChildAndHeldItem(*this, [count](ZKTreeItem& next) { next.setIsLoading(count); });
}

void ZKTreeItem::setSendChangesNotifications(bool send) {
    sendChangesNotifications_ = send;
    for (const auto& child : childItems())
        child->setSendChangesNotifications(send);
}

const std::vector<ZKTreeItemPropertyChangesObject>& ZKTreeItem::itemsPropertyChangesArray() const {
    static const std::vector<ZKTreeItemPropertyChangesObject> none;
    return group_ ? group_->changes : none;
}

void ZKTreeItem::beginMultipleChanges() {
    ++multipleChanges_;
    forEachDescendantStep(*this, &ZKTreeItem::beginMultipleChanges);
}

void ZKTreeItem::endMultipleChanges() {
    --multipleChanges_;
    forEachDescendantStep(*this, &ZKTreeItem::endMultipleChanges, Walk::Snapshot);
    if (multipleChanges_ != 0 || !group_ || group_->changes.empty()) return;
    const auto changes = std::exchange(group_->changes, {});
    if (notifier_) notifier_->treeItemPropertyValueDidChangeWithArray(this, changes);
}

void ZKTreeItem::setIsMultipleChangesEnabled(long count) {
    multipleChanges_ = count;
    forEachChildAndHeldItem(*this, [count](ZKTreeItem& next) { next.setIsMultipleChangesEnabled(count); });
}

// ---- Raising and forwarding events ---------------------------------------------------------------

void ZKTreeItem::raiseChildEvent(ZKTreeItem* child, ZKTreeItemEventType type, bool did) {
    if (!child || !passesEventsOn()) return;
    if (did) modified_ = true;
    if (notifier_ == this) return;
    forwardParentForm(child, this, type, did);
}

void ZKTreeItem::forwardParentForm(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type, bool did) {
    if (!notifier_) return;
    if (did ? notifier_->respondsToTreeItemWithParentDidEvent()
            : notifier_->respondsToTreeItemWithParentWillEvent()) {
        if (did)
            notifier_->treeItemWithParentDidEvent(item, parent, type);
        else
            notifier_->treeItemWithParentWillEvent(item, parent, type);
    } else {
        forwardPlainForm(item, type, did);
    }
}

void ZKTreeItem::forwardPlainForm(ZKTreeItem* item, ZKTreeItemEventType type, bool did) {
    if (!notifier_) return;
    if (did)
        notifier_->treeItemDidEvent(item, type);
    else
        notifier_->treeItemWillEvent(item, type);
}

void ZKTreeItem::sendArrayEvent(ZKTreeItemEventType type, const ZKTreeItemArray& items, bool did) {
    if (!notifier_) return;
    if (did)
        notifier_->treeItemDidEventForItemsArray(this, type, items);
    else
        notifier_->treeItemWillEventForItemsArray(this, type, items);
}

void ZKTreeItem::markIfHolderOfRootOf(const ZKTreeItem& source) {
    if (source.rootItem()->owner_ == this) modified_ = true;
}

void ZKTreeItem::treeItemWithParentWillEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) {
    if (!shouldSendCallBackForItem(item)) return;
    markIfHolderOfRootOf(*item);
    forwardParentForm(item, parent, type, false);
}

void ZKTreeItem::treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) {
    if (!shouldSendCallBackForItem(item)) return;
    markIfHolderOfRootOf(*item);
    forwardParentForm(item, parent, type, true);
}

void ZKTreeItem::treeItemWillEvent(ZKTreeItem* item, ZKTreeItemEventType type) {
    if (!shouldSendCallBackForItem(item)) return;
    markIfHolderOfRootOf(*item);
    forwardPlainForm(item, type, false);
}

void ZKTreeItem::treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) {
    if (!shouldSendCallBackForItem(item)) return;
    markIfHolderOfRootOf(*item);
    forwardPlainForm(item, type, true);
}

void ZKTreeItem::treeItemWillEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                                const ZKTreeItemArray& items) {
    if (!shouldSendCallBackForItem(item)) return;
    markIfHolderOfRootOf(*item);
    if (notifier_) notifier_->treeItemWillEventForItemsArray(item, type, items);
}

void ZKTreeItem::treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                               const ZKTreeItemArray& items) {
    if (!shouldSendCallBackForItem(item)) return;
    markIfHolderOfRootOf(*item);
    if (notifier_) notifier_->treeItemDidEventForItemsArray(item, type, items);
}

void ZKTreeItem::treeItemActionFailedWithError(ZKTreeItem* item, const ZKError& error) {
    if (shouldSendCallBackForItem(item) && notifier_) notifier_->treeItemActionFailedWithError(item, error);
}

void ZKTreeItem::treeItemIdWillUpdateFromNewID(ZKTreeItem* item, const std::string& oldId,
                                               const std::string& newId) {
    if (shouldSendCallBackForItem(item) && notifier_)
        notifier_->treeItemIdWillUpdateFromNewID(item, oldId, newId);
}

void ZKTreeItem::treeItemIdDidUpdateFromNewID(ZKTreeItem* item, const std::string& oldId,
                                              const std::string& newId) {
    if (shouldSendCallBackForItem(item) && notifier_)
        notifier_->treeItemIdDidUpdateFromNewID(item, oldId, newId);
}

void ZKTreeItem::treeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem* item, const std::string& key,
                                                               const Value& oldValue) {
    if (shouldSendCallBackForItem(item) && notifier_)
        notifier_->treeItemPropertyValueWillChangeForKeyOldValue(item, key, oldValue);
}

void ZKTreeItem::treeItemTreeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem* item,
                                                                       const std::string& key,
                                                                       const Value& oldValue) {
    if (shouldSendCallBackForItem(item) && notifier_)
        notifier_->treeItemTreeItemPropertyValueWillChangeForKeyOldValue(item, key, oldValue);
}

void ZKTreeItem::treeItemPropertyValueDidChangeWithArray(
    ZKTreeItem* item, const std::vector<ZKTreeItemPropertyChangesObject>& changes) {
    if (shouldSendCallBackForItem(item) && notifier_)
        notifier_->treeItemPropertyValueDidChangeWithArray(item, changes);
}

void ZKTreeItem::treeItemTreeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                              const std::string& key,
                                                                              const Value& oldValue,
                                                                              const Value& newValue) {
    // The held item was attached to its holder when it was stored; here it only travels up.
    if (shouldSendCallBackForItem(item) && notifier_)
        notifier_->treeItemTreeItemPropertyValueDidChangeForKeyOldValueNewValue(item, key, oldValue,
                                                                                newValue);
}

void ZKTreeItem::treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                      const std::string& key,
                                                                      const Value& oldValue,
                                                                      const Value& newValue) {
    if (isLoading()) return;
    if (isMultipleChangesEnabled() && !newValue.isObject() && item) {
        groupPart().changes.push_back({item->shared_from_this(), oldValue, newValue, key});
        return;
    }
    if (!item || !sendChangesNotifications_) return;
    if (item->ownerObject() == this) modified_ = true;
    if (notifier_)
        notifier_->treeItemPropertyValueDidChangeForKeyOldValueNewValue(item, key, oldValue, newValue);
}

void ZKTreeItem::objectWithIDsCollectionWillBeModifiedWithType(
    ZKObjectWithIDsCollection&, ZKObjectWithIDsCollectionModificationType type) {
    storedStateWillChange();
    treeIdsWillChange();
    itemChildsArrayWillBeModificatedWithType(type);
}

void ZKTreeItem::objectWithIDsCollectionWasModifiedWithType(ZKObjectWithIDsCollection&,
                                                            ZKObjectWithIDsCollectionModificationType type) {
    itemChildsArrayWasModificatedWithType(type);
}

// ---- Navigation, expansion, hiding, filtering ----------------------------------------------------

std::size_t ZKTreeItem::level() const {
    std::size_t level = 0;
    for (const ZKTreeItem* item = parent_; item; item = item->parent_)
        ++level;
    return level;
}

ZKTreeItem* ZKTreeItem::rootItem() const {
    const ZKTreeItem* item = this;
    while (item->parent_)
        item = item->parent_;
    return const_cast<ZKTreeItem*>(item);
}

void ZKTreeItem::setIsExpanded(bool isExpanded) {
    if (isExpanded == isExpanded_) return;
    const auto type = isExpanded ? ZKTreeItemEventType::Expanded : ZKTreeItemEventType::Collapsed;
    willEvent(type);
    storedStateWillChange();
    isExpanded_ = isExpanded;
    didEvent(type);
}

void ZKTreeItem::setIsHidden(bool isHidden, bool deep) {
    if (isHidden != isHidden_) {
        isHidden_ = isHidden;
        if (parent_ && parent_->group_) parent_->group_->visibleChildrenValid = false;
    }
    if (!deep) return;
    for (const auto& child : children())
        child->setIsHidden(isHidden, true);
}

void ZKTreeItem::setFilteredString(const std::string& text) {
    setIsHidden(!containElementsWithString(text), false);
    for (const auto& child : childItems())
        if (child->respondsToTitle()) child->setFilteredString(text);
}

bool ZKTreeItem::containElementsWithString(const std::string& text) const {
    if (containString(text)) return true;
    return std::any_of(children().begin(), children().end(), [&](const auto& child) {
        return child->respondsToTitle() && child->containElementsWithString(text);
    });
}

bool ZKTreeItem::containString(const std::string& text) const {
    if (text.empty() || !respondsToTitle()) return true;
    return stringContainsIgnoringCase(title(), text);
}

void ZKTreeItem::updateWithFilterObject(const ZKTreeItem* filterObject) {
    // Filtering shows and hides, never changes a list: the live list is walked, not a copy of it
    // per item (the filter passes over every task, which after a sync's take lie cold).
    forEachFetchedAhead(fastEnumerator().toArrayUnsafe(),
                        [&](ZKTreeItem& child) { child.updateWithFilterObject(filterObject); });
}

// ---- Index paths ---------------------------------------------------------------------------------

IndexPath ZKTreeItem::indexPath() const {
    if (!parent_) return {};
    return parent_->indexPath().indexPathByAddingIndex(parent_->indexOfChild(this));
}

ZKTreeItemPtr ZKTreeItem::itemByIndexPath(const IndexPath& path) const {
    if (path.empty()) return std::const_pointer_cast<ZKTreeItem>(shared_from_this());
    ZKTreeItemPtr child = childAtIndex(path.firstIndex());
    return child ? child->itemByIndexPath(path.indexPathByRemovingFirstIndex()) : nullptr;
}

bool ZKTreeItem::addItemAtIndexPath(const ZKTreeItemPtr& item, const IndexPath& path) {
    if (!item || path.empty()) return false;
    ZKTreeItemPtr group = itemByIndexPath(path.indexPathByRemovingLastIndex());
    return group && group->isGroup() && group->addChild(item, path.lastIndex());
}

std::optional<std::vector<IndexPath>> ZKTreeItem::filterAndSortPaths(const std::vector<IndexPath>& paths) {
    std::vector<IndexPath> sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Sorted, a path inside another comes after it, and after any path inside that one.
    std::vector<IndexPath> kept;
    for (const auto& path : sorted)
        if (kept.empty() || !path.isChildOfPath(kept.back())) kept.push_back(path);
    if (kept.empty()) return std::nullopt;
    return kept;
}

bool ZKTreeItem::moveItemsAtPathsToPath(const std::vector<IndexPath>& paths, const IndexPath& destination) {
    if (paths.empty() || destination.empty() || !isGroup()) return false;
    const auto filtered = filterAndSortPaths(paths);
    if (!filtered) return false;
    ZKTreeItemArray items;
    for (const auto& path : *filtered) {
        ZKTreeItemPtr item = itemByIndexPath(path);
        if (item && item->parent_) items.push_back(std::move(item));
    }
    if (items.empty()) return false;
    ZKTreeItemPtr target = itemByIndexPath(destination.indexPathByRemovingLastIndex());
    if (!target) return false;
    const ZKTreeItemPtr anchor = target->childAtIndex(destination.lastIndex());
    bool movedAny = false, movedAll = true;
    for (const auto& item : items) {
        if (item == anchor) continue;
        const IndexPath from = item->indexPath();
        if (!deleteItem(item.get())) {
            if (!movedAny) return false;
            movedAll = false;
            continue;
        }
        // Before the anchor among all children, so that hidden children do not shift the place.
        const std::size_t position =
            anchor ? target->totalPositionOf(anchor.get()) : target->totalChildsCount();
        if (!target->addChild(item, position)) {
            addItemAtIndexPath(item, from);
            return false;
        }
        movedAny = true;
    }
    return movedAll;
}
