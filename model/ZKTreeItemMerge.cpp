#include "ZKTreeItemMerge.h"

#include "ZKArrayMerge.h"
#include "ZKObjectWithIDsCollection.h"
#include "ZKTreeItem.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

enum class Kind { None, Text, Number, Data, TreeItem, Other };

Kind kindOf(const Value& value) {
    if (value.isNone()) return Kind::None;
    if (value.isText()) return Kind::Text;
    if (value.isNumber()) return Kind::Number;
    if (value.isData()) return Kind::Data;
    if (value.isObject()) return Kind::TreeItem;
    return Kind::Other;
}

// All present values texts, all numbers, all data, or all tree items of exactly one class.
bool areObjectsMergable(const Value& a, const Value& b, const Value& c) {
    Kind kind = Kind::None;
    const ZKTreeItemClass* itemClass = nullptr;
    for (const Value* value : {&a, &b, &c}) {
        const Kind k = kindOf(*value);
        if (k == Kind::None) continue;
        if (k == Kind::Other || (kind != Kind::None && k != kind)) return false;
        kind = k;
        if (k != Kind::TreeItem) continue;
        const ZKTreeItemClass& cls = value->object()->zkClass();
        if (itemClass && itemClass != &cls) return false;
        itemClass = &cls;
    }
    return true;
}

// A key of the item's class by name; null when the class has none.
const ZKTreeItemClass::Key* keyOf(const ZKTreeItem& item, std::string_view name) {
    return item.zkClass().key(name);
}

Value valueOf(const ZKTreeItem& item, const ZKTreeItemClass::Key* key) {
    return key ? key->get(item) : Value();
}

// One key, its accessors looked up in each item's class.
bool mergeKey(const ZKTreeItemClass::Key* baseKey, const ZKTreeItemClass::Key* versionKey,
              const ZKTreeItemClass::Key* localKey, ZKTreeItem& base, ZKTreeItem& version, ZKTreeItem& local,
              ZKTreeItemMergeOption option) {
    const Value b = valueOf(base, baseKey), v = valueOf(version, versionKey);
    Value l = valueOf(local, localKey);
    if (b.isNone() && v.isNone() && l.isNone()) return true;
    if (!areObjectsMergable(b, v, l)) return false;
    ResolveConflictTreeItem(b, v, l, option);
    if (localKey) localKey->set(local, l);
    return true;
}

const std::vector<std::string>& childIdsOf(const ZKTreeItem& item) {
    static const std::vector<std::string> none;
    return item.childIdsArray() ? *item.childIdsArray() : none;
}

// Holds an item in a loading bracket for as long as it lives.
class Loading {
  public:
    explicit Loading(ZKTreeItem* item) : item_(item) {
        if (item_) item_->beginLoading();
    }
    ~Loading() {
        if (item_) item_->endLoading();
    }
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;

  private:
    ZKTreeItem* item_;
};

// Lends the local root's id to the version or base root, so that the three roots count as the
// same item, and gives its own id back on every way out, an exception included.
class LentRootId {
  public:
    LentRootId(ZKTreeItem* root, const std::string& id)
        : root_(root), own_(root ? root->ID() : std::string()) {
        if (root_) root_->setID(id);
    }
    ~LentRootId() {
        if (root_) root_->setID(std::move(own_));
    }
    LentRootId(const LentRootId&) = delete;
    LentRootId& operator=(const LentRootId&) = delete;

  private:
    ZKTreeItem* root_;
    std::string own_;
};

// A base for an item both sides added under the same id: the item without children, its held
// items without children too, so that only the item's own values count as agreed.
ZKTreeItemPtr substituteBase(const ZKTreeItem& from) {
    ZKTreeItemPtr base = from.copy();
    std::vector<ZKTreeItem*> pending{base.get()};
    while (!pending.empty()) {
        ZKTreeItem* item = pending.back();
        pending.pop_back();
        item->setChildItems({});
        for (const ZKTreeItemClass::Key* key : item->zkClass().treeItemKeys())
            if (Value held = key->get(*item); held.isObject()) pending.push_back(held.object().get());
    }
    return base;
}

// The items of the three flattened subtrees under one dense number per id. Ids are viewed in
// place: no id of these items changes while the index lives.
class ItemsById {
  public:
    static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

    // `enclosing`: the merge that this one is part of, for an item both sides added; none otherwise.
    explicit ItemsById(const ItemsById* enclosing) : enclosing_(enclosing) {}
    struct Entry {
        ZKTreeItemPtr base, local, version;
        ZKTreeItemPtr survivor; // the item the merged subtree holds under this id
        // The parents within the subtrees before the merge changed anything (None for the roots).
        std::uint32_t localParent = None, versionParent = None;
    };

    // Indexes the items (depth-first pre-order) in the role; answers their numbers in list order.
    std::vector<std::uint32_t> add(const ZKTreeItemArray& items, ZKTreeItemPtr Entry::*role,
                                   std::uint32_t Entry::*parentRole = nullptr) {
        if (entries_.empty()) {
            // Sized once for the first subtree: later ones are mostly the same ids.
            numbers_.reserve(items.size() * 5 / 4);
            entries_.reserve(items.size() * 5 / 4);
        }
        std::vector<std::uint32_t> numbers;
        numbers.reserve(items.size());
        // The numbers of this subtree's parents: pre-order meets a parent before its children.
        std::unordered_map<const ZKTreeItem*, std::uint32_t> parents;
        for (const auto& item : items) {
            auto [at, added] = numbers_.try_emplace(item->ID(), std::uint32_t(entries_.size()));
            if (added) entries_.emplace_back();
            Entry& entry = entries_[at->second];
            entry.*role = item;
            if (parentRole) {
                if (auto parent = parents.find(item->parent()); parent != parents.end())
                    entry.*parentRole = parent->second;
                if (item->totalChildsCount() > 0) parents.emplace(item.get(), at->second);
            }
            numbers.push_back(at->second);
        }
        return numbers;
    }
    std::size_t count() const { return entries_.size(); }
    Entry& operator[](std::uint32_t number) { return entries_[number]; }
    std::uint32_t numberOf(std::string_view id) const {
        auto found = numbers_.find(id);
        return found == numbers_.end() ? None : found->second;
    }
    bool survives(std::uint32_t number) const { return number != None && entries_[number].survivor; }
    // Whether an enclosing merge holds the id in its base.
    bool isInEnclosingBase(std::string_view id) const {
        for (const ItemsById* outer = enclosing_; outer; outer = outer->enclosing_)
            if (const std::uint32_t n = outer->numberOf(id); n != None && outer->entries_[n].base)
                return true;
        return false;
    }

  private:
    const ItemsById* enclosing_;
    std::unordered_map<std::string_view, std::uint32_t> numbers_;
    std::vector<Entry> entries_;
};

// Set only around the merge of an item that both sides added, to the merge that found it. That
// merge's substitute base has no children, so everything below the item counts as added on both
// sides there; items that the enclosing merge's base holds are left to the enclosing merge, which
// merges them with their real base, so that their local changes are not taken for agreed values.
thread_local const ItemsById* enclosingMerge = nullptr;

class EnclosingMerge {
  public:
    explicit EnclosingMerge(const ItemsById& items) : previous_(std::exchange(enclosingMerge, &items)) {}
    ~EnclosingMerge() { enclosingMerge = previous_; }
    EnclosingMerge(const EnclosingMerge&) = delete;
    EnclosingMerge& operator=(const EnclosingMerge&) = delete;

  private:
    const ItemsById* previous_;
};

// Gives surviving items one place each before the subtree is rebuilt from the child-id lists.
// The merged lists can name an item under two parents (moved to different places on the two
// sides), which would make it a child of both: it stays with its local parent when that one names
// it, else with the first in depth-first order. They can also leave an item that neither side
// deleted out of the tree: moved into a parent that the other side deleted, or moved by both sides
// into a cycle. Such an item goes back to its local parent, else to its parent in the version,
// else to the root. Items that the merged lists drop while their parents survive (as class merges
// drop records they delete) stay out.
class Placement {
  public:
    explicit Placement(ItemsById& items)
        : items_(items), named_(items.count(), 0), claimed_(items.count(), 0), placed_(items.count(), 0) {
        for (std::uint32_t n = 0; n < items_.count(); ++n) {
            if (!items_.survives(n)) continue;
            for (const auto& id : childIdsOf(*items_[n].survivor)) {
                const std::uint32_t child = items_.numberOf(id);
                if (!items_.survives(child)) continue;
                named_[child] = 1;
                if (items_[child].localParent == n) claimed_[child] = 1;
            }
        }
    }

    // `order`: the surviving numbers in merged order, the root first.
    void run(const std::vector<std::uint32_t>& order) {
        if (order.empty()) return;
        const std::uint32_t root = order.front();
        placed_[root] = 1;
        placeSubtree(root);
        for (std::uint32_t n : order) {
            // An item its local parent names gets its place with that parent, or none with it.
            if (placed_[n] || claimed_[n] || !isStray(n)) continue;
            const ItemsById::Entry& entry = items_[n];
            if (isPlaced(entry.localParent)) {
                returnToLocalPlace(n);
            } else {
                const std::uint32_t parent = isPlaced(entry.versionParent) ? entry.versionParent : root;
                items_[parent].survivor->addChildID(entry.survivor->ID());
            }
            placed_[n] = 1;
            placeSubtree(n);
        }
    }

  private:
    static constexpr std::uint32_t None = ItemsById::None;

    bool isPlaced(std::uint32_t n) const { return n != None && placed_[n]; }
    // Named by a list that the tree does not reach, or its parent on a side where it exists is gone.
    bool isStray(std::uint32_t n) const {
        const ItemsById::Entry& entry = items_[n];
        return named_[n] || (entry.local && !items_.survives(entry.localParent)) ||
               (entry.version && !items_.survives(entry.versionParent));
    }

    // Puts the item back under its local parent right after the nearest sibling that preceded it
    // there and is still listed (first when none is), so that merging the result again finds it
    // where it already stands. The local items still hold their children as before the merge.
    void returnToLocalPlace(std::uint32_t n) {
        const ItemsById::Entry& entry = items_[n];
        ZKTreeItem& parent = *items_[entry.localParent].survivor;
        std::vector<std::string> ids = childIdsOf(parent);
        auto at = ids.begin();
        if (const ZKTreeItem* oldParent = entry.local ? entry.local->parent() : nullptr) {
            const ZKTreeItemArray siblings = oldParent->childItems();
            auto self = std::find(siblings.begin(), siblings.end(), entry.local);
            for (auto sibling = self; sibling != siblings.begin();) {
                --sibling;
                auto listed = std::find(ids.begin(), ids.end(), (*sibling)->ID());
                if (listed != ids.end()) {
                    at = listed + 1;
                    break;
                }
            }
        }
        ids.insert(at, entry.survivor->ID());
        parent.setChildIdsArray(std::move(ids));
    }

    // Depth-first pre-order over the child-id lists.
    void placeSubtree(std::uint32_t top) {
        std::vector<std::uint32_t> pending{top};
        while (!pending.empty()) {
            const std::uint32_t n = pending.back();
            pending.pop_back();
            ZKTreeItem& item = *items_[n].survivor;
            const std::vector<std::string>& ids = childIdsOf(item);
            std::vector<std::string> kept;
            std::vector<std::uint32_t> children;
            for (const auto& id : ids) {
                const std::uint32_t child = items_.numberOf(id);
                if (!items_.survives(child) || placed_[child]) continue;
                if (claimed_[child] && items_[child].localParent != n) continue;
                placed_[child] = 1;
                kept.push_back(id);
                children.push_back(child);
            }
            pending.insert(pending.end(), children.rbegin(), children.rend());
            if (kept.size() != ids.size()) item.setChildIdsArray(std::move(kept));
        }
    }

    ItemsById& items_;
    std::vector<std::uint8_t> named_, claimed_, placed_;
};

} // namespace

// ---- One value -------------------------------------------------------------------------------

void configureObjectPtr(Value& place, const Value& value) {
    if (place.isObject() && value.isObject()) {
        if (place.object() != value.object()) place.object()->configureWithItem(*value.object());
        return;
    }
    place = value.isObject() ? Value(value.object()->copy()) : value;
}

bool ResolveConflictTreeItem(const Value& base, const Value& version, Value& local,
                             ZKTreeItemMergeOption option) {
    const bool hasBase = !base.isNone(), hasVersion = !version.isNone(), hasLocal = !local.isNone();
    const auto equal = ZKTreeItem::valuesEqual;
    // A true conflict: KeepLocal keeps, TakeVersion takes `ifVersion`, any other option `ifBase`.
    auto conflict = [&](const Value& ifVersion, const Value& ifBase) {
        if (option == ZKTreeItemMergeOption::KeepLocal) return;
        configureObjectPtr(local, option == ZKTreeItemMergeOption::TakeVersion ? ifVersion : ifBase);
    };
    if (!hasBase) {
        if (!hasVersion) return true;
        if (!hasLocal)
            configureObjectPtr(local, version);
        else if (!equal(local, version))
            conflict(version, Value());
        return true;
    }
    if (!hasVersion) {
        if (!hasLocal) return true;
        if (equal(base, local))
            local = Value(); // deleted on the other side
        else
            conflict(Value(), base);
        return true;
    }
    if (!hasLocal) {
        if (!equal(base, version)) conflict(version, base);
        return true;
    }
    if (equal(base, local)) {
        configureObjectPtr(local, version);
    } else if (equal(base, version) || equal(local, version)) {
        // changed locally only, or the same change on both sides
    } else if (local.isObject()) {
        local.object()->configureTreeItemWithVersionUsingBase(*version.object(), base.object().get(), option);
    } else {
        conflict(version, base);
    }
    return true;
}

bool mergeFieldWithKey(ZKTreeItem& base, std::string_view key, ZKTreeItem& version, ZKTreeItem& local,
                       ZKTreeItemMergeOption option) {
    return mergeKey(keyOf(base, key), keyOf(version, key), keyOf(local, key), base, version, local, option);
}

// ---- ZKTreeItem: merge operations ------------------------------------------------------------

ZKTreeItemMergeOption ZKTreeItem::mergeOption() {
    return ZKTreeItemMergeOption::KeepLocal;
}

bool ZKTreeItem::mergeWithTo(ZKTreeItem* version, ZKTreeItem* local, ZKTreeItemMergeOption option) {
    if (!version || !local) return false;
    const bool sameClasses = &version->zkClass() == &zkClass() && &local->zkClass() == &zkClass();
    for (const auto& key : zkClass().keys()) {
        if (sameClasses)
            mergeKey(&key, &key, &key, *this, *version, *local, option);
        else
            mergeFieldWithKey(*this, key.name, *version, *local, option);
    }
    // Child order always merges with the local order leading.
    local->setChildIdsArray(
        mergeWithBaseUpdated(childIdsOf(*local), childIdsOf(*this), childIdsOf(*version)));
    return true;
}

bool ZKTreeItem::configureTreeItemWithVersionUsingBase(ZKTreeItem& version, ZKTreeItem* base,
                                                       ZKTreeItemMergeOption option) {
    Loading silent(this), silentVersion(&version), silentBase(base);
    version.configureChildsIdsArray();
    if (base) base->configureChildsIdsArray();
    configureChildsIdsArray();
    LentRootId versionId(&version, id_), baseId(base, id_);

    // Taken, so that the merges of held items below see none.
    ItemsById items(std::exchange(enclosingMerge, nullptr));
    const auto localNumbers =
        items.add(allElementsArrayWithRoot(true), &ItemsById::Entry::local, &ItemsById::Entry::localParent);
    const auto versionNumbers = items.add(version.allElementsArrayWithRoot(true), &ItemsById::Entry::version,
                                          &ItemsById::Entry::versionParent);
    const auto baseNumbers =
        items.add(base ? base->allElementsArrayWithRoot(true) : ZKTreeItemArray(), &ItemsById::Entry::base);

    // Ids deleted on either side drop out; ids added on either side come in.
    std::vector<std::uint32_t> order;
    ZKTreeItemArray survivors;
    for (const auto& [list, index] : ZKArrayMerge::mergeKeyLists(
             localNumbers, versionNumbers, baseNumbers, items.count(), ZKTreeItemMergeOption::KeepLocal)) {
        const std::uint32_t n = (list == ZKArrayMerge::Source::Current    ? localNumbers
                                 : list == ZKArrayMerge::Source::Modified ? versionNumbers
                                                                          : baseNumbers)[index];
        ItemsById::Entry& entry = items[n];
        const ZKTreeItemPtr &b = entry.base, &l = entry.local, &v = entry.version;
        ZKTreeItemPtr& survivor = entry.survivor;
        if (b || items.isInEnclosingBase((l ? l : v)->ID())) {
            if (!l || !v) continue; // deleted on one side
            if (b) b->mergeWithTo(v.get(), l.get(), option);
            survivor = l;
        } else if (l && v) {
            // Added on both sides under one id (items of which the tree holds one).
            ZKTreeItemPtr agreed;
            if (option == ZKTreeItemMergeOption::KeepLocal)
                agreed = substituteBase(*v);
            else if (option == ZKTreeItemMergeOption::TakeVersion ||
                     option == ZKTreeItemMergeOption::TakeBase)
                agreed = substituteBase(*l);
            const EnclosingMerge enclosing(items);
            l->configureTreeItemWithVersionUsingBase(*v, agreed.get(), ZKTreeItemMergeOption::TakeVersion);
            survivor = l;
        } else {
            survivor = v ? v->copy() : l;
        }
        order.push_back(n);
        survivors.push_back(survivor);
    }
    Placement(items).run(order);
    configureWithItemsCollection(ZKObjectWithIDsCollection(std::move(survivors)));
    return true;
}

bool ZKTreeItem::hasUserActionAfterBaseVersion(const ZKTreeItem* base) const {
    return !base || !isEqual(*base);
}

ZKTreeItemArray ZKTreeItem::allElementsArrayWithRoot(bool includeRoot) const {
    ZKTreeItemArray all;
    std::vector<const ZKTreeItem*> pending{this};
    while (!pending.empty()) {
        const ZKTreeItem* item = pending.back();
        pending.pop_back();
        if (item != this || includeRoot)
            all.push_back(std::const_pointer_cast<ZKTreeItem>(item->shared_from_this()));
        const auto& children = item->childs_.toArrayUnsafe();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->get());
    }
    return all;
}
