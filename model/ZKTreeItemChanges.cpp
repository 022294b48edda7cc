#include "model/ZKTreeItemChanges.h"

#include <string_view>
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

// Each item of the tree (children and held items) under its id; the first met keeps it, and
// `repeated` tells that another stood under one of the ids.
std::unordered_map<std::string_view, const ZKTreeItem*> itemsById(const ZKTreeItem& root, bool& repeated) {
    std::unordered_map<std::string_view, const ZKTreeItem*> items;
    std::vector<const ZKTreeItem*> pending{&root};
    while (!pending.empty()) {
        const ZKTreeItem* item = pending.back();
        pending.pop_back();
        if (!items.try_emplace(item->ID(), item).second) repeated = true;
        for (const auto& child : item->fastEnumerator())
            pending.push_back(child.get());
        for (const ZKTreeItemClass::Key* key : item->zkClass().treeItemKeys())
            if (const Value held = key->get(*item); held.isObject()) pending.push_back(held.object().get());
    }
    return items;
}

} // namespace

ZKTreeItemChanges::ZKTreeItemChanges(const ZKTreeItem& before, const ZKTreeItem& after) {
    bool repeated = false;
    const auto beforeById = itemsById(before, repeated);
    // An id the tree holds twice names either item: an item compared with its namesake could pass
    // for unchanged. Then every item counts as changed, and the apply writes the result whole.
    // Whether anything changed at or below the item; records its flags when so.
    auto visit = [&](auto& self, const ZKTreeItem& item) -> bool {
        const auto found = beforeById.find(item.ID());
        const ZKTreeItem* old = found == beforeById.end() ? nullptr : found->second;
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
            changed_[item.ID()] |= std::uint8_t((own ? OwnValues : 0) | (below ? Below : 0) | (old ? 0 : New));
        return own || below;
    };
    visit(visit, after);
}

std::uint8_t ZKTreeItemChanges::flagsOf(const ZKTreeItem& item) const {
    const auto found = changed_.find(item.ID());
    return found == changed_.end() ? 0 : found->second;
}

// What the apply writes, gathered before anything is written, so that lookups see the tree as
// it was.
struct ZKTreeItemChanges::Plan {
    ZKTreeItem& root;
    std::vector<std::pair<ZKTreeItem*, const ZKTreeItem*>> values;
    std::vector<std::pair<ZKTreeItem*, ZKTreeItemArray>> children;
    std::vector<std::pair<ZKTreeItem*, const ZKTreeItem*>> childIds;
    // Children not found under the same parent (moved there): their place in a list, by id.
    struct Moved {
        std::size_t list, place;
        const ZKTreeItem* after;
    };
    std::vector<Moved> moved;
};

void ZKTreeItemChanges::plan(ZKTreeItem& live, const ZKTreeItem& after, Plan& plan) const {
    const std::uint8_t flags = flagsOf(after);
    if (flags & OwnValues) plan.values.emplace_back(&live, &after);
    if (!(flags & Below)) return;
    for (const ZKTreeItemClass::Key* key : after.zkClass().treeItemKeys())
        if (const Value held = key->get(after), mine = key->get(live); sameItem(held, mine))
            this->plan(*mine.object(), *held.object(), plan);
    planChildren(live, after, plan);
}

void ZKTreeItemChanges::planChildren(ZKTreeItem& live, const ZKTreeItem& after, Plan& plan) const {
    if (live.childIdsArray() != after.childIdsArray()) plan.childIds.emplace_back(&live, &after);
    ZKTreeItemArray list;
    list.reserve(after.totalChildsCount());
    const std::size_t listIndex = plan.children.size();
    plan.children.emplace_back(&live, ZKTreeItemArray());
    for (const auto& child : after.fastEnumerator()) {
        ZKTreeItemPtr mine;
        if (flagsOf(*child) & New) {
            mine = made(*child, plan);
        } else if ((mine = live.childWithId(child->ID())) && &mine->zkClass() == &child->zkClass()) {
            this->plan(*mine, *child, plan);
        } else {
            mine = nullptr;
            plan.moved.push_back({listIndex, list.size(), child.get()});
        }
        list.push_back(std::move(mine));
    }
    plan.children[listIndex].second = std::move(list);
}

ZKTreeItemPtr ZKTreeItemChanges::made(const ZKTreeItem& after, Plan& plan) const {
    // Its children may be items the tree holds elsewhere: they are placed as any other list's.
    ZKTreeItemPtr item = after.copyDeep(false);
    planChildren(*item, after, plan);
    return item;
}

void ZKTreeItemChanges::applyTo(ZKTreeItem& live, const ZKTreeItem& after) const {
    if (isEmpty()) return;
    Plan plan{live, {}, {}, {}, {}};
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
            plan.children[moved.list].second[moved.place] = std::move(item);
        }
    }

    live.beginLoading();
    for (auto [item, from] : plan.values) {
        for (const auto& key : item->zkClass().keys()) {
            if (!key.valueClass) {
                if (!key.same(*item, *from)) key.set(*item, key.get(*from));
                continue;
            }
            const Value theirs = key.get(*from), mine = key.get(*item);
            if (sameItem(theirs, mine) || (theirs.isNone() && mine.isNone())) continue;
            key.set(*item, theirs.isObject() ? Value(theirs.object()->copy()) : Value());
        }
    }
    for (auto& [item, children] : plan.children)
        item->setChildItems(children);
    for (auto [item, from] : plan.childIds)
        item->setChildIdsArray(from->childIdsArray());
    live.endLoading();
    // Values were written silently: what a list derives from its items (the task screens' cached
    // lists) is built anew, as after any configuration, the inner lists first. Held, as a hook may
    // change the tree.
    std::vector<ZKTreeItemPtr> configured;
    configured.reserve(plan.children.size());
    for (auto it = plan.children.rbegin(); it != plan.children.rend(); ++it)
        configured.push_back(it->first->shared_from_this());
    for (const ZKTreeItemPtr& item : configured)
        item->treeItemDidConfigure();
}
