#include "model/ZKTreeItemChanges.h"

#include "model/ZKTreeItemDictionary.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

bool sameItem(const Value& a, const Value& b) {
    return a.isObject() && b.isObject() && &a.object()->zkClass() == &b.object()->zkClass() &&
           a.object()->ID() == b.object()->ID();
}

bool sameChildIds(const ZKTreeItem& a, const ZKTreeItem& b) {
    const ZKObjectWithIDsCollection &mine = a.fastEnumerator(), &theirs = b.fastEnumerator();
    if (mine.count() != theirs.count()) return false;
    for (std::size_t i = 0; i < mine.count(); ++i)
        if (mine.objectAtIndex(i)->ID() != theirs.objectAtIndex(i)->ID()) return false;
    return true;
}

// An item of the tree the result was made from, and whether an item of the result stands for it.
struct Former {
    const ZKTreeItem* item;
    bool taken = false;
};

// Each item of the tree (children and held items) under its id; the first met keeps it, and
// `repeated` tells that another stood under one of the ids.
std::unordered_map<std::string_view, Former> itemsById(const ZKTreeItem& root, bool& repeated) {
    std::unordered_map<std::string_view, Former> items;
    std::vector<const ZKTreeItem*> pending{&root};
    while (!pending.empty()) {
        const ZKTreeItem* item = pending.back();
        pending.pop_back();
        if (!items.try_emplace(item->ID(), Former{item}).second) repeated = true;
        for (const auto& child : item->fastEnumerator())
            pending.push_back(child.get());
        for (const ZKTreeItemClass::Key* key : item->zkClass().treeItemKeys())
            if (const Value held = key->get(*item); held.isObject()) pending.push_back(held.object().get());
    }
    return items;
}

// Marks the entries of the longest strictly increasing subsequence of `from`, entries `none` left
// out: the children that can stay while the others move around them.
std::vector<std::uint8_t> longestRunInOrder(const std::vector<std::size_t>& from, std::size_t none) {
    std::vector<std::uint8_t> kept(from.size(), 0);
    std::size_t last = 0;
    bool increasing = true;
    for (std::size_t j = 0; increasing && j < from.size(); ++j) {
        if (from[j] == none) continue;
        increasing = from[j] >= last;
        last = from[j] + 1;
    }
    if (increasing) {
        for (std::size_t j = 0; j < from.size(); ++j)
            kept[j] = from[j] != none;
        return kept;
    }
    // Patience sorting: tails[k] ends the best run of length k + 1 found so far.
    std::vector<std::size_t> tails, previous(from.size(), none);
    for (std::size_t j = 0; j < from.size(); ++j) {
        if (from[j] == none) continue;
        const auto at = std::lower_bound(tails.begin(), tails.end(), from[j],
                                         [&](std::size_t tail, std::size_t value) { return from[tail] < value; });
        if (at != tails.begin()) previous[j] = *(at - 1);
        if (at == tails.end())
            tails.push_back(j);
        else
            *at = j;
    }
    for (std::size_t j = tails.empty() ? none : tails.back(); j != none; j = previous[j])
        kept[j] = 1;
    return kept;
}

} // namespace

ZKTreeItemChanges::ZKTreeItemChanges(const ZKTreeItem& before, const ZKTreeItem& after,
                                     const ZKTreeItemSnapshot* frozen) {
    bool repeated = false;
    auto beforeById = itemsById(before, repeated);
    // An id the tree holds twice names either item: an item compared with its namesake could pass
    // for unchanged. Then every item counts as changed, and the apply writes the result whole.
    // An id the result holds in several places (children and held items alike) stands for the
    // former item in the first place met only: the others are new items, so that no live item is
    // placed twice and no place takes another's changes.
    // Whether anything changed at or below the item; records its flags when so.
    auto visit = [&](auto& self, const ZKTreeItem& item) -> bool {
        const auto found = beforeById.find(item.ID());
        const ZKTreeItem* old = nullptr;
        if (found != beforeById.end() && !std::exchange(found->second.taken, true)) old = found->second.item;
        bool own = repeated || !old || &old->zkClass() != &item.zkClass();
        bool below = repeated || !old || !sameChildIds(item, *old);
        for (const auto& key : item.zkClass().keys()) {
            if (!key.valueClass) {
                own = own || !key.same(item, *old);
                continue;
            }
            const Value held = key.get(item);
            if (held.isObject()) below = self(self, *held.object()) || below;
            if (own) continue;
            const Value theirs = key.get(*old);
            own = !sameItem(held, theirs) && !(held.isNone() && theirs.isNone());
        }
        for (const auto& child : item.fastEnumerator())
            below = self(self, *child) || below;
        if (own || below)
            changed_[&item] |= std::uint8_t((own ? OwnValues : 0) | (below ? Below : 0) | (old ? 0 : New));
        if (below && old && !repeated && &old->zkClass() == &item.zkClass())
            edits_.emplace(&item, listEdit(*old, item, frozen));
        return own || below;
    };
    visit(visit, after);
}

ZKTreeItemChanges::ListEdit ZKTreeItemChanges::listEdit(const ZKTreeItem& before, const ZKTreeItem& after,
                                                        const ZKTreeItemSnapshot* frozen) const {
    const ZKObjectWithIDsCollection &old = before.fastEnumerator(), &now = after.fastEnumerator();
    // Where each child of `after` stood in `before`: mostly the same place.
    std::vector<std::size_t> from(now.count(), none());
    bool samePlaces = old.count() == now.count();
    for (std::size_t j = 0; samePlaces && j < now.count(); ++j) {
        const ZKTreeItem &mine = *old.objectAtIndex(j), &theirs = *now.objectAtIndex(j);
        samePlaces =
            mine.ID() == theirs.ID() && &mine.zkClass() == &theirs.zkClass() && !(flagsOf(theirs) & New);
        from[j] = j;
    }
    if (!samePlaces) {
        std::unordered_map<std::string_view, std::size_t> places;
        places.reserve(old.count());
        for (std::size_t p = 0; p < old.count(); ++p)
            places.try_emplace(old.objectAtIndex(p)->ID(), p);
        for (std::size_t j = 0; j < now.count(); ++j) {
            const ZKTreeItem& theirs = *now.objectAtIndex(j);
            const auto found = places.find(theirs.ID());
            from[j] = found != places.end() &&
                              &old.objectAtIndex(found->second)->zkClass() == &theirs.zkClass() &&
                              !(flagsOf(theirs) & New)
                          ? found->second
                          : none();
        }
    }
    const std::vector<std::uint8_t> kept = longestRunInOrder(from, none());
    ListEdit edit;
    edit.count = old.count();
    std::vector<std::uint8_t> stays(old.count(), 0);
    for (std::size_t j = 0; j < now.count(); ++j) {
        if (!kept[j]) {
            edit.added.emplace_back(j, from[j]);
            continue;
        }
        stays[from[j]] = 1;
        if (flagsOf(*now.objectAtIndex(j))) edit.visited.emplace_back(from[j], j);
    }
    for (std::size_t p = 0; p < old.count(); ++p) {
        if (stays[p]) continue;
        edit.removed.push_back(p);
        edit.removedIds.push_back(old.objectAtIndex(p)->ID());
    }
    if (frozen) edit.node = listNode(*frozen, before, after, from, kept);
    return edit;
}

ZKTreeItemSnapshot::Ptr ZKTreeItemChanges::listNode(const ZKTreeItemSnapshot& frozen, const ZKTreeItem& before,
                                                    const ZKTreeItem& after, const std::vector<std::size_t>& from,
                                                    const std::vector<std::uint8_t>& kept) const {
    // Nodes made here for what the live tree already has nodes of would be kept twice: so only for
    // lists whose held items and changed children are small (a list with changes further down is
    // made on the live tree, over its inner lists' nodes).
    for (const ZKTreeItemClass::Key* key : after.zkClass().treeItemKeys())
        if (const Value held = key->get(after);
            held.isObject() && (held.object()->totalChildsCount() > 0 || !held.object()->zkClass().treeItemKeys().empty()))
            return nullptr;
    const ZKTreeItemSnapshot* was = ZKTreeItemDictionary::nodeInSnapshotOf(frozen, before);
    if (!was || was->children().size() != before.totalChildsCount()) return nullptr;
    const ZKObjectWithIDsCollection& now = after.fastEnumerator();
    std::vector<ZKTreeItemSnapshot::Ptr> children;
    children.reserve(now.count());
    for (std::size_t j = 0; j < now.count(); ++j) {
        const ZKTreeItem& child = *now.objectAtIndex(j);
        const std::uint8_t flags = flagsOf(child);
        if ((flags & Below) && !(flags & New)) return nullptr;
        if (!kept[j] || flags) {
            children.push_back(child.snapshot());
            continue;
        }
        // A class may order its list anew when read, so each kept node is checked to be the child's.
        const ZKTreeItemSnapshot::Ptr& node = was->children()[from[j]];
        if (&node->itemClass() != &child.zkClass() || node->id() != child.ID()) return nullptr;
        children.push_back(node);
    }
    return ZKTreeItemDictionary::snapshotWithChildren(after, std::move(children));
}

const ZKTreeItemChanges::ListEdit* ZKTreeItemChanges::editFor(const ZKTreeItem& live, const ZKTreeItem& after) const {
    const auto found = edits_.find(&after);
    if (found == edits_.end()) return nullptr;
    const ListEdit& edit = found->second;
    // The live tree was frozen as `before`, so its list is the one compared, unless it is a new
    // item's; the children the edit names are checked to be sure.
    if (edit.count != live.totalChildsCount()) return nullptr;
    auto at = [&](std::size_t before) -> const std::string& { return live.totalChildAtIndex(before)->ID(); };
    for (std::size_t i = 0; i < edit.removed.size(); ++i)
        if (at(edit.removed[i]) != edit.removedIds[i]) return nullptr;
    for (const auto& [before, now] : edit.visited)
        if (at(before) != after.totalChildAtIndex(now)->ID()) return nullptr;
    return &edit;
}

std::uint8_t ZKTreeItemChanges::flagsOf(const ZKTreeItem& item) const {
    const auto found = changed_.find(&item);
    return found == changed_.end() ? 0 : found->second;
}

// What the apply writes, gathered before anything is written, so that lookups see the tree as
// it was.
struct ZKTreeItemChanges::Plan {
    ZKTreeItem& root;
    std::vector<std::pair<ZKTreeItem*, const ZKTreeItem*>> values;
    // A list set whole (no edit), or spliced by its edit.
    struct List {
        ZKTreeItem* item;
        const ZKTreeItem* after;
        const ListEdit* edit;
        ZKTreeItemArray whole;
        // By identity: another list's change may take a child out first.
        ZKTreeItemArray removed;
        std::vector<std::pair<std::size_t, ZKTreeItemPtr>> added;
        std::vector<std::size_t> changed;
        // Positions, in the list as it becomes, of the children visited or added: the only ones
        // that may lack a snapshot node once it is changed.
        std::vector<std::size_t> touched;
    };
    std::vector<List> lists;
    // Children not found in the same list (moved there): their place in a list, by id.
    struct Moved {
        std::size_t list, place;
        const ZKTreeItem* after;
    };
    std::vector<Moved> moved;

    ZKTreeItemPtr& placed(const Moved& m) {
        List& list = lists[m.list];
        return list.edit ? list.added[m.place].second : list.whole[m.place];
    }
};

void ZKTreeItemChanges::plan(ZKTreeItem& live, const ZKTreeItem& after, Plan& plan) const {
    const std::uint8_t flags = flagsOf(after);
    if (flags & OwnValues) plan.values.emplace_back(&live, &after);
    if (!(flags & Below)) return;
    for (const ZKTreeItemClass::Key* key : after.zkClass().treeItemKeys())
        if (const Value held = key->get(after), mine = key->get(live); sameItem(held, mine))
            this->plan(*mine.object(), *held.object(), plan);
    planChildren(live, after, editFor(live, after), plan);
}

void ZKTreeItemChanges::planChildren(ZKTreeItem& live, const ZKTreeItem& after, const ListEdit* edit,
                                     Plan& plan) const {
    const std::size_t listIndex = plan.lists.size();
    plan.lists.push_back({&live, &after, edit, {}, {}, {}, {}, {}});
    if (!edit) {
        ZKTreeItemArray list;
        list.reserve(after.totalChildsCount());
        for (const auto& child : after.fastEnumerator())
            list.push_back(placedChild(live, *child, none(), listIndex, list.size(), plan));
        plan.lists[listIndex].whole = std::move(list);
        return;
    }
    std::vector<std::size_t> changed, touched;
    for (const auto& [before, now] : edit->visited) {
        const ZKTreeItemPtr& child = after.totalChildAtIndex(now);
        if (flagsOf(*child) & OwnValues) changed.push_back(now);
        touched.push_back(now);
        this->plan(*live.totalChildAtIndex(before), *child, plan);
    }
    std::vector<std::pair<std::size_t, ZKTreeItemPtr>> added;
    added.reserve(edit->added.size());
    for (const auto& [now, before] : edit->added) {
        const ZKTreeItemPtr& child = after.totalChildAtIndex(now);
        touched.push_back(now);
        added.emplace_back(now, placedChild(live, *child, before, listIndex, added.size(), plan));
    }
    ZKTreeItemArray removed;
    removed.reserve(edit->removed.size());
    for (std::size_t before : edit->removed)
        removed.push_back(live.totalChildAtIndex(before));
    Plan::List& list = plan.lists[listIndex];
    list.removed = std::move(removed);
    list.added = std::move(added);
    list.changed = std::move(changed);
    list.touched = std::move(touched);
}

ZKTreeItemPtr ZKTreeItemChanges::placedChild(ZKTreeItem& live, const ZKTreeItem& child, std::size_t before,
                                             std::size_t list, std::size_t place, Plan& plan) const {
    if (flagsOf(child) & New) return made(child, plan);
    ZKTreeItemPtr mine = before != none() ? live.totalChildAtIndex(before) : live.childWithId(child.ID());
    if (mine && &mine->zkClass() == &child.zkClass()) {
        this->plan(*mine, child, plan);
        return mine;
    }
    plan.moved.push_back({list, place, &child});
    return nullptr;
}

ZKTreeItemPtr ZKTreeItemChanges::made(const ZKTreeItem& after, Plan& plan) const {
    // Its children may be items the tree holds elsewhere: they are placed as any other list's,
    // over none of the children its class may make.
    ZKTreeItemPtr item = after.copyDeep(false);
    planChildren(*item, after, nullptr, plan);
    return item;
}

// The loading brackets of an apply, in place of one over the whole tree: each item written or
// whose list changes loads alone, so a long list's other children are never visited. An item that
// joins a list, or is stored anew in a key, takes its loading from there (one written before it
// joins loads whole first); it ends whole, unless an item it lies below ends so. Those end first;
// then the others alone, the outer first, as the whole tree's end would reach them.
class ZKTreeItemChanges::Brackets {
  public:
    explicit Brackets(const Plan& plan) {
        for (const Plan::List& list : plan.lists) {
            if (list.edit)
                for (const auto& added : list.added)
                    joined(*added.second);
            else
                for (const ZKTreeItemPtr& child : list.whole)
                    joined(*child);
        }
        std::unordered_set<const ZKTreeItem*> met;
        auto bracket = [&](ZKTreeItem& item) {
            if (ZKTreeItem* top = topJoining(item)) {
                if (met.insert(top).second) top->beginLoading();
            } else if (met.insert(&item).second) {
                item.beginLoadingAlone();
                alone_.push_back(item.shared_from_this());
            }
        };
        for (const auto& value : plan.values)
            bracket(*value.first);
        for (const Plan::List& list : plan.lists)
            bracket(*list.item);
    }
    Brackets(const Brackets&) = delete;
    Brackets& operator=(const Brackets&) = delete;

    void joined(ZKTreeItem& item) {
        if (joining_.insert(&item).second) joiningInOrder_.push_back(item.shared_from_this());
    }

    void end() {
        for (const ZKTreeItemPtr& item : joiningInOrder_)
            if (topJoining(*item) == item.get()) item->endLoading();
        std::vector<std::pair<std::size_t, ZKTreeItem*>> byDepth;
        byDepth.reserve(alone_.size());
        for (const ZKTreeItemPtr& item : alone_) {
            std::size_t depth = 0;
            for (ZKTreeItem* up = above(*item); up; up = above(*up))
                ++depth;
            byDepth.emplace_back(depth, item.get());
        }
        std::stable_sort(byDepth.begin(), byDepth.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [depth, item] : byDepth)
            item->endLoadingAlone();
    }

  private:
    static ZKTreeItem* above(const ZKTreeItem& item) { return item.parent() ? item.parent() : item.ownerObject(); }
    // The outermost item at or above `item` that joins a list or key; null for none.
    ZKTreeItem* topJoining(ZKTreeItem& item) const {
        ZKTreeItem* top = nullptr;
        for (ZKTreeItem* at = &item; at; at = above(*at))
            if (joining_.contains(at)) top = at;
        return top;
    }

    std::unordered_set<const ZKTreeItem*> joining_;
    std::vector<ZKTreeItemPtr> joiningInOrder_;
    std::vector<ZKTreeItemPtr> alone_; // held until they end: a hook may take one out of the tree
};

void ZKTreeItemChanges::applyTo(ZKTreeItem& live, ZKTreeItem& after) const {
    if (isEmpty()) return;
    Plan plan{live, {}, {}, {}};
    this->plan(live, after, plan);
    // Items moved from elsewhere in the tree keep their identity: one walk finds them all (and
    // again for what those bring), then they are planned as any other.
    for (std::size_t done = 0; done < plan.moved.size();) {
        std::unordered_map<std::string_view, const ZKTreeItem*> wanted;
        for (std::size_t i = done; i < plan.moved.size(); ++i)
            wanted.emplace(plan.moved[i].after->ID(), nullptr);
        std::vector<ZKTreeItem*> pending{&live};
        for (std::size_t left = wanted.size(); left > 0 && !pending.empty();) {
            ZKTreeItem* item = pending.back();
            pending.pop_back();
            if (auto found = wanted.find(item->ID()); found != wanted.end() && !found->second)
                found->second = item, --left;
            for (const auto& child : item->fastEnumerator())
                pending.push_back(child.get());
        }
        const std::size_t end = plan.moved.size();
        for (; done < end; ++done) {
            const Plan::Moved moved = plan.moved[done];
            auto* mine = const_cast<ZKTreeItem*>(wanted[moved.after->ID()]);
            ZKTreeItemPtr item;
            if (mine && &mine->zkClass() == &moved.after->zkClass()) {
                item = mine->shared_from_this();
                this->plan(*mine, *moved.after, plan);
            } else {
                item = made(*moved.after, plan);
            }
            plan.placed(moved) = std::move(item);
        }
    }

    Brackets brackets(plan);
    for (auto [item, from] : plan.values) {
        for (const auto& key : item->zkClass().keys()) {
            if (!key.valueClass) {
                if (!key.same(*item, *from)) key.set(*item, key.get(*from));
                continue;
            }
            const Value theirs = key.get(*from), mine = key.get(*item);
            if (sameItem(theirs, mine) || (theirs.isNone() && mine.isNone())) continue;
            key.set(*item, theirs.isObject() ? Value(theirs.object()->copy()) : Value());
            if (const Value held = key.get(*item); held.isObject()) brackets.joined(*held.object());
        }
    }
    for (Plan::List& list : plan.lists) {
        if (list.edit)
            list.item->spliceChildItems(list.removed, std::move(list.added), list.changed);
        else
            list.item->setChildItems(list.whole);
        // Handed over, not copied: a list of every record is long. `after` is this call's to change.
        auto& from = const_cast<ZKTreeItem&>(*list.after);
        from.setChildIdsArray(list.item->exchangeChildIdsArray(from.exchangeChildIdsArray(std::nullopt)));
    }
    // A list made apart becomes the live list's node once each child it touched has its own; the
    // inner lists first, so that an outer list's children are made over their nodes.
    for (auto it = plan.lists.rbegin(); it != plan.lists.rend(); ++it) {
        const Plan::List& list = *it;
        const ZKTreeItemSnapshot::Ptr& node = list.edit ? list.edit->node : nullptr;
        if (!node || node->children().size() != list.item->totalChildsCount()) continue;
        for (std::size_t at : list.touched)
            list.item->totalChildAtIndex(at)->snapshot();
        list.item->adoptSnapshot(node);
    }
    brackets.end();
    // Values were written silently: what a list derives from its items (the task screens' cached
    // lists) is built anew, as after any configuration, the inner lists first. Held, as a hook may
    // change the tree.
    std::vector<ZKTreeItemPtr> configured;
    configured.reserve(plan.lists.size());
    for (auto it = plan.lists.rbegin(); it != plan.lists.rend(); ++it)
        configured.push_back(it->item->shared_from_this());
    for (const ZKTreeItemPtr& item : configured)
        item->treeItemDidConfigure();
}
