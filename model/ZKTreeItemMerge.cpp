#include "model/ZKTreeItemMerge.h"

#include "model/ZKArrayMerge.h"
#include "model/ZKIdMap.h"
#include "model/ZKObjectWithIDsCollection.h"
#include "model/ZKTreeItem.h"
#include "platform/foundation/ZKFunctions.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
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

} // namespace

bool canMegreWithClass(const Value& value, const ZKTreeItemClass& itemClass) {
    return value.isNone() ||
           (value.isObject() && value.object() && value.object()->zkClass().isKindOf(itemClass));
}

namespace {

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

// Whether the three sides store the item exactly alike: one class, the same values and the same
// child-id list. Such an item's merge would leave the local one as it is.
bool storedAlike(const ZKTreeItem& base, const ZKTreeItem& version, const ZKTreeItem& local) {
    const ZKTreeItemClass& cls = base.zkClass();
    if (&version.zkClass() != &cls || &local.zkClass() != &cls) return false;
    for (const auto& key : cls.keys())
        if (!key.same(base, version) || !key.same(base, local)) return false;
    return childIdsOf(base) == childIdsOf(version) && childIdsOf(base) == childIdsOf(local);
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

// The items below are numbered by id: of two local items of one id (an add can bring an id the tree
// holds elsewhere), one would be lost. Each later one gets a fresh id, announced as validation does;
// one item reached twice (added to a second parent and not yet taken out of the first) stays.
void renewRepeatedIds(const ZKTreeItemArray& items) {
    std::unordered_map<std::string, const ZKTreeItem*> holders;
    holders.reserve(items.size());
    for (const auto& item : items) {
        if (item->ID().empty()) continue;
        auto [held, added] = holders.try_emplace(item->ID(), item.get());
        while (!added && held->second != item.get()) {
            item->setID(generateUuid());
            std::tie(held, added) = holders.try_emplace(item->ID(), item.get());
        }
    }
}

// The items of the three flattened subtrees under one dense number per id. Ids are viewed in
// place: no id of these items changes while the index lives.
class ItemsById {
  public:
    static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

    struct Entry {
        ZKTreeItemPtr base, local, version;
        ZKTreeItemPtr survivor; // the item the merged subtree holds under this id
        // The parents within the subtrees before the merge changed anything (None for the roots).
        std::uint32_t localParent = None, versionParent = None, baseParent = None;
    };

    // One subtree's child lists as numbers, read from its walk: (list holder, child) in list order.
    // They stand for the items' child-id lists only while those name the children and no id repeats.
    struct Lists {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
        bool repeats = false;
    };

    // Indexes the items (depth-first pre-order of child lists whose ids name the children) in the
    // role; answers their numbers in list order.
    std::vector<std::uint32_t> add(const ZKTreeItemArray& items, ZKTreeItemPtr Entry::*role,
                                   std::uint32_t Entry::*parentRole, Lists& lists) {
        auto number = [&](const ZKTreeItemPtr& item) {
            auto [found, added] = numbers_.tryEmplace(item->ID(), std::uint32_t(entries_.size()));
            if (added) entries_.emplace_back();
            return *found;
        };
        std::vector<std::uint32_t> numbers;
        if (entries_.empty()) {
            // Sized once for the first subtree: later ones are mostly the same ids.
            numbers_.reserve(items.size() * 5 / 4);
            entries_.reserve(items.size() * 5 / 4);
            numbers.reserve(items.size());
            for (const auto& item : items)
                numbers.push_back(number(item));
            guideIds_.reserve(items.size());
            for (const auto& item : items)
                guideIds_.push_back(item->ID());
            guideNumbers_ = numbers;
            firstInGuide_ = ZKArrayMerge::firstPlaces(numbers, entries_.size());
        } else {
            // Mostly the first subtree's ids in its order: the table is asked only where they part.
            numbers = ZKArrayMerge::numbersAlongside(
                items, guideIds_, guideNumbers_, firstInGuide_,
                [](const ZKTreeItemPtr& item, std::string_view id) { return item->ID() == id; }, number);
        }
        // The numbers of this subtree's parents: pre-order meets a parent before its children.
        std::unordered_map<const ZKTreeItem*, std::uint32_t> parents;
        // The lists the walk is in: their holders and how many of their children are still to come.
        std::vector<std::pair<std::uint32_t, std::size_t>> open;
        lists.links.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ZKTreeItemPtr& item = items[i];
            Entry& entry = entries_[numbers[i]];
            // An id repeated within one subtree: the item met first may be the one whose id the
            // table views, and the merge may drop every other hold on it.
            if (entry.*role) {
                repeated_.push_back(std::move(entry.*role));
                lists.repeats = true;
            }
            entry.*role = item;
            if (auto parent = parents.find(item->parent()); parent != parents.end())
                entry.*parentRole = parent->second;
            while (!open.empty() && open.back().second == 0)
                open.pop_back();
            if (!open.empty()) {
                --open.back().second;
                lists.links.emplace_back(open.back().first, numbers[i]);
            }
            if (const std::size_t count = item->totalChildsCount(); count > 0) {
                parents.emplace(item.get(), numbers[i]);
                open.emplace_back(numbers[i], count);
            }
        }
        return numbers;
    }
    std::size_t count() const { return entries_.size(); }
    Entry& operator[](std::uint32_t number) { return entries_[number]; }
    const Entry& operator[](std::uint32_t number) const { return entries_[number]; }
    std::uint32_t numberOf(std::string_view id) const {
        const std::uint32_t* found = numbers_.find(id);
        return found ? *found : None;
    }
    const std::string& idOf(std::uint32_t number) const {
        const Entry& entry = entries_[number];
        return (entry.local ? entry.local : entry.version ? entry.version : entry.base)->ID();
    }

  private:
    ZKIdMap<std::uint32_t> numbers_;
    std::vector<Entry> entries_;
    // The first subtree's ids, numbers and where each number first stands, which later ones follow.
    std::vector<std::string_view> guideIds_;
    std::vector<std::uint32_t> guideNumbers_;
    std::vector<std::size_t> firstInGuide_;
    ZKTreeItemArray repeated_; // items an entry no longer holds, kept while the table lives
};

// Where each surviving item ends up. Its parent is decided first, for the whole subtree: the
// version's parent when the local one is the base's (moved on the other side only), else the local
// one (moved here, or on both sides); a parent that did not survive gives way to the local parent,
// then the version's, then the root; moves that close a cycle lose the other side's move. Then every
// side's child-id list is cut to the children that end up there, and a child that stays where the
// base had it but that one side had moved away (into an item the other side deleted) is put back
// on that side in its base place. So a child that left a list or was deleted does not count as a
// change of that list's order, and the list merge that follows gives each item exactly its
// children: merging the result again finds everything where it stands and changes nothing.
class ChildPlaces {
  public:
    // `order`: the surviving numbers in merged order, the root first; `local`, `version` and `base`:
    // each subtree's child lists as its walk read them.
    ChildPlaces(ItemsById& items, const std::vector<std::uint32_t>& order, const ItemsById::Lists& local,
                const ItemsById::Lists& version, const ItemsById::Lists& base)
        : items_(items), order_(order), alive_(items.count(), 0), parent_(items.count(), None),
          children_(items.count()), placed_(items.count(), 0), mark_(items.count(), 0), place_(items.count()),
          local_(local, items.count()), version_(version, items.count()), base_(base, items.count()) {
        for (std::uint32_t n : order_)
            alive_[n] = 1;
        if (order_.empty()) return;
        decideParents();
        breakCycles();
        for (std::uint32_t n : order_)
            setChildLists(n);
    }

    // After the item merges (whose class overrides may drop or add child ids): every surviving item
    // at most once, in depth-first order from the root; items no list reaches stay out.
    void keepOnePlaceEach() {
        std::fill(placed_.begin(), placed_.end(), 0);
        if (order_.empty()) return;
        std::vector<std::uint32_t> pending{order_.front()};
        placed_[order_.front()] = 1;
        while (!pending.empty()) {
            ZKTreeItem& item = *items_[pending.back()].survivor;
            pending.pop_back();
            const std::vector<std::string>& ids = childIdsOf(item);
            std::vector<std::uint32_t> children, listed(ids.size(), None);
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const std::uint32_t child = items_.numberOf(ids[i]);
                if (child == None || !alive_[child] || placed_[child]) continue;
                placed_[child] = 1;
                children.push_back(child);
                listed[i] = child;
            }
            pending.insert(pending.end(), children.rbegin(), children.rend());
            if (children.size() != ids.size()) writeIds(item, children, listed);
        }
    }

  private:
    static constexpr std::uint32_t None = ItemsById::None;

    // A subtree's child lists by holder (a holder's children at list[start[n]] up to list[start[n + 1]]),
    // so that they are read without looking each id up. Null where an id repeats: the entry holds
    // one of the items of that id, whose own list counts.
    class Numbered {
      public:
        Numbered(const ItemsById::Lists& lists, std::size_t count) {
            if (lists.repeats) return;
            start_.assign(count + 1, 0);
            for (const auto& [holder, child] : lists.links)
                ++start_[holder + 1];
            for (std::size_t n = 1; n <= count; ++n)
                start_[n] += start_[n - 1];
            list_.resize(lists.links.size());
            std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
            for (const auto& [holder, child] : lists.links)
                list_[fill[holder]++] = child;
        }
        bool exact() const { return !start_.empty(); }
        std::span<const std::uint32_t> of(std::uint32_t n) const {
            return {list_.data() + start_[n], list_.data() + start_[n + 1]};
        }

      private:
        std::vector<std::uint32_t> start_, list_;
    };

    bool isAlive(std::uint32_t n) const { return n != None && alive_[n]; }

    void decideParents() {
        const std::uint32_t root = order_.front();
        for (std::uint32_t n : order_) {
            if (n == root) continue;
            const ItemsById::Entry& entry = items_[n];
            std::uint32_t parent = entry.local ? entry.localParent : entry.versionParent;
            if (entry.local && entry.version && entry.base && entry.localParent == entry.baseParent)
                parent = entry.versionParent;
            if (!isAlive(parent))
                parent = isAlive(entry.localParent)     ? entry.localParent
                         : isAlive(entry.versionParent) ? entry.versionParent
                                                        : root;
            parent_[n] = parent;
            children_[parent].push_back(n);
        }
    }

    void setParent(std::uint32_t n, std::uint32_t parent) {
        std::erase(children_[parent_[n]], n);
        parent_[n] = parent;
        children_[parent].push_back(n);
    }

    void place(std::uint32_t top) {
        std::vector<std::uint32_t> pending{top};
        placed_[top] = 1;
        while (!pending.empty()) {
            const std::uint32_t n = pending.back();
            pending.pop_back();
            for (std::uint32_t child : children_[n])
                if (!placed_[child]) placed_[child] = 1, pending.push_back(child);
        }
    }

    // What the root does not reach hangs in cycles of parents (each side moved an item into the
    // other): each cycle is cut at an item that the version moved, which goes back to its local
    // parent (the root when it has none). The local tree has no cycle, so every cycle has one.
    void breakCycles() {
        place(order_.front());
        for (std::uint32_t start : order_) {
            while (!placed_[start]) {
                const std::uint32_t walk = ++stamp_;
                std::uint32_t n = start;
                for (; mark_[n] != walk; n = parent_[n])
                    mark_[n] = walk;
                std::uint32_t cut = n;
                while (parent_[cut] == items_[cut].localParent && parent_[cut] != n)
                    cut = parent_[cut];
                // Local parents alone close a cycle only where stored data repeats an id inside its
                // own subtree: that cycle hangs from the root.
                const std::uint32_t localParent = items_[cut].localParent;
                const bool localCycle = parent_[cut] == localParent;
                setParent(cut, isAlive(localParent) && !localCycle ? localParent : order_.front());
                if (placed_[parent_[cut]]) place(cut);
            }
        }
    }

    // The children of `n` in the order the item lists them, cut to those that end up under `n`.
    std::vector<std::uint32_t> listed(std::uint32_t n, const ZKTreeItemPtr& item, const Numbered& lists) {
        std::vector<std::uint32_t> list;
        if (!item) return list;
        auto keep = [&](std::uint32_t child) {
            if (isAlive(child) && parent_[child] == n) list.push_back(child);
        };
        if (lists.exact()) {
            for (std::uint32_t child : lists.of(n))
                keep(child);
        } else {
            for (const auto& id : childIdsOf(*item))
                keep(items_.numberOf(id));
        }
        return list;
    }

    // The side's list with the base's children it lacks put back in their base place: right after
    // the nearest base sibling before them that the side lists, first when there is none.
    std::vector<std::uint32_t> withBasePlaces(const std::vector<std::uint32_t>& side,
                                              const std::vector<std::uint32_t>& base) {
        const std::uint32_t stamp = ++stamp_;
        for (std::uint32_t n : side)
            mark_[n] = stamp;
        std::vector<std::uint32_t> missing;
        std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> after;
        std::uint32_t previous = None;
        for (std::uint32_t n : base) {
            if (mark_[n] == stamp)
                previous = n;
            else
                (previous == None ? missing : after[previous]).push_back(n);
        }
        if (missing.empty() && after.empty()) return side;
        for (std::uint32_t n : side) {
            missing.push_back(n);
            if (auto found = after.find(n); found != after.end())
                missing.insert(missing.end(), found->second.begin(), found->second.end());
        }
        return missing;
    }

    void setChildLists(std::uint32_t n) {
        const ItemsById::Entry& entry = items_[n];
        const std::vector<std::uint32_t> base = listed(n, entry.base, base_);
        std::vector<std::uint32_t> local = withBasePlaces(listed(n, entry.local, local_), base);
        std::vector<std::uint32_t> version = withBasePlaces(listed(n, entry.version, version_), base);
        // Children that neither side lists here (their parents on both sides are gone) go last.
        const std::uint32_t stamp = ++stamp_;
        for (const auto* list : {&local, &version})
            for (std::uint32_t child : *list)
                mark_[child] = stamp;
        for (std::uint32_t child : children_[n])
            if (mark_[child] != stamp) (entry.local ? local : version).push_back(child);
        setIds(n, entry.base, base, base_);
        setIds(n, entry.local, local, local_);
        setIds(n, entry.version, version, version_);
    }
    void setIds(std::uint32_t n, const ZKTreeItemPtr& item, const std::vector<std::uint32_t>& numbers,
                const Numbered& lists) {
        if (!item) return;
        // Mostly unchanged: spares copying the ids of large lists.
        if (lists.exact()) {
            const auto current = lists.of(n);
            if (!std::equal(current.begin(), current.end(), numbers.begin(), numbers.end()))
                writeIds(*item, numbers, current);
            return;
        }
        const std::vector<std::string>& current = childIdsOf(*item);
        if (!std::equal(current.begin(), current.end(), numbers.begin(), numbers.end(),
                        [&](const std::string& id, std::uint32_t m) { return id == items_.idOf(m); }))
            writeIds(*item, numbers, {});
    }
    // The item's list becomes the ids of `numbers`. `listed`, when it has one number (or None) for
    // each id the item lists now, lets those ids move to their new places: most children of a long
    // list only shift, and their texts are neither read nor copied.
    void writeIds(ZKTreeItem& item, const std::vector<std::uint32_t>& numbers, std::span<const std::uint32_t> listed) {
        std::vector<std::string> old = item.exchangeChildIdsArray(std::nullopt).value_or(std::vector<std::string>());
        const std::uint32_t stamp = ++stamp_;
        if (listed.size() == old.size())
            for (std::size_t i = 0; i < listed.size(); ++i)
                if (listed[i] != None) mark_[listed[i]] = stamp, place_[listed[i]] = std::uint32_t(i);
        std::vector<std::string> ids(numbers.size());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const std::uint32_t n = numbers[i];
            if (mark_[n] == stamp)
                ids[i] = std::move(old[place_[n]]), mark_[n] = 0; // once: a repeat copies
            else
                ids[i] = items_.idOf(n);
        }
        item.setChildIdsArray(std::move(ids));
    }

    ItemsById& items_;
    const std::vector<std::uint32_t>& order_;
    std::vector<std::uint8_t> alive_;
    std::vector<std::uint32_t> parent_;
    std::vector<std::vector<std::uint32_t>> children_;
    std::vector<std::uint8_t> placed_;
    std::vector<std::uint32_t> mark_; // walk and list stamps
    std::vector<std::uint32_t> place_; // where writeIds found each number in the list it replaces
    std::uint32_t stamp_ = 0;
    Numbered local_, version_, base_;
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
    const ZKTreeItemArray localItems = allElementsArrayWithRoot(true);
    // The walks read the child lists as numbers: the child-id lists are set from the children below.
    ItemsById items;
    ItemsById::Lists localLists, versionLists, baseLists;
    const auto numberLocal = [&] {
        return items.add(localItems, &ItemsById::Entry::local, &ItemsById::Entry::localParent, localLists);
    };
    // Numbering finds every repeated id, which mostly there is none of: only then are ids renewed
    // and the items numbered again.
    std::vector<std::uint32_t> localNumbers = numberLocal();
    if (localLists.repeats) {
        renewRepeatedIds(localItems);
        items = ItemsById();
        localLists = ItemsById::Lists();
        localNumbers = numberLocal();
    }
    Loading silent(this), silentVersion(&version), silentBase(base);
    version.configureChildsIdsArray();
    if (base) base->configureChildsIdsArray();
    configureChildsIdsArray();
    LentRootId versionId(&version, id_), baseId(base, id_);

    const auto versionNumbers = items.add(version.allElementsArrayWithRoot(true), &ItemsById::Entry::version,
                                          &ItemsById::Entry::versionParent, versionLists);
    const auto baseNumbers = items.add(base ? base->allElementsArrayWithRoot(true) : ZKTreeItemArray(),
                                       &ItemsById::Entry::base, &ItemsById::Entry::baseParent, baseLists);

    // Ids deleted on either side drop out; ids added on either side come in.
    std::vector<std::uint32_t> order;
    for (const auto& [list, index] : ZKArrayMerge::mergeKeyLists(
             localNumbers, versionNumbers, baseNumbers, items.count(), ZKTreeItemMergeOption::KeepLocal))
        order.push_back((list == ZKArrayMerge::Source::Current    ? localNumbers
                         : list == ZKArrayMerge::Source::Modified ? versionNumbers
                                                                  : baseNumbers)[index]);
    ChildPlaces places(items, order, localLists, versionLists, baseLists);

    ZKTreeItemArray survivors;
    survivors.reserve(order.size());
    for (std::uint32_t n : order) {
        ItemsById::Entry& entry = items[n];
        const ZKTreeItemPtr &b = entry.base, &l = entry.local, &v = entry.version;
        if (b) {
            if (!v || !l || !storedAlike(*b, *v, *l)) b->mergeWithTo(v.get(), l.get(), option);
            entry.survivor = l;
        } else if (l && v) {
            // Added on both sides under one id (items of which the tree holds one): merged against
            // a childless copy of one side, so that only the item's own values count as agreed.
            const ZKTreeItemPtr agreed = substituteBase(option == ZKTreeItemMergeOption::KeepLocal ? *v : *l);
            agreed->setChildIdsArray(std::vector<std::string>());
            agreed->mergeWithTo(v.get(), l.get(), ZKTreeItemMergeOption::TakeVersion);
            entry.survivor = l;
        } else {
            entry.survivor = v ? v->copy() : l;
        }
        survivors.push_back(entry.survivor);
    }
    places.keepOnePlaceEach();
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
        const auto& children = item->children().toArrayUnsafe();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->get());
    }
    return all;
}
