#include "model/ZKTreeItemTakeOver.h"

#include "model/ZKIdMap.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZKTreeItemTakeOver {

namespace {

// The read children an item takes: all of them, as a list (`children`) or given up whole.
struct Handover {
    Handover(ZKTreeItem& taker, ZKTreeItem& from)
        : to(taker.shared_from_this()), read(from.shared_from_this()),
          childIds(from.exchangeChildIdsArray(std::nullopt)) {
        setTaking(true);
    }
    void setTaking(bool taking) const {
        to->setTakingOverChildren(taking);
        read->setTakingOverChildren(taking);
    }

    ZKTreeItemPtr to;
    ZKTreeItemPtr read;
    ZKTreeItemArray children;
    std::optional<std::vector<std::string>> childIds;
    // Instead of `children`: the read item's list and index, given up whole.
    std::unique_ptr<ZKObjectWithIDsCollection> whole = nullptr;
    // With the whole list: the read item's node, which the taker's is when it stores the same.
    ZKTreeItemSnapshot::Ptr node = nullptr;
    // With the whole list: the positions in it of the read children that stayed in the read item
    // to configure the taker's own of their ids, which take their places.
    std::vector<std::size_t> placed;
};

// Whether two values store the same bytes. Equal numbers do not: configuring keeps an item's own
// 0 over a read -0, or its 1 over a read true, and the item stores its own.
bool storesSameValue(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    if (a.kind() == Value::Kind::Real) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (a.isArray())
        return std::equal(a.array().begin(), a.array().end(), b.array().begin(), b.array().end(), storesSameValue);
    if (a.isDictionary())
        return std::equal(a.dictionary().begin(), a.dictionary().end(), b.dictionary().begin(),
                          b.dictionary().end(), [](const auto& x, const auto& y) {
                              return x.first == y.first && storesSameValue(x.second, y.second);
                          });
    return a == b;
}

// Whether two items store the same: class, id, values, held items alike and, with `children`,
// children alike (a taker holds the very children the read item had).
bool storesAlike(const ZKTreeItem& a, const ZKTreeItem& b, bool children) {
    const ZKTreeItemClass& itemClass = a.zkClass();
    if (&b.zkClass() != &itemClass || a.ID() != b.ID()) return false;
    for (const ZKTreeItemClass::Key& key : itemClass.keys()) {
        if (!key.valueClass) {
            if (!storesSameValue(key.get(a), key.get(b))) return false;
            continue;
        }
        const Value mine = key.get(a), theirs = key.get(b);
        if (mine.isObject() != theirs.isObject()) return false;
        if (mine.isObject() && !storesAlike(*mine.object(), *theirs.object(), true)) return false;
    }
    if (!children) return true;
    if (a.totalChildsCount() != b.totalChildsCount()) return false;
    for (std::size_t i = 0; i < a.totalChildsCount(); ++i)
        if (!storesAlike(*a.totalChildAtIndex(i), *b.totalChildAtIndex(i), true)) return false;
    return true;
}

Handover detachChildren(ZKTreeItem& to, ZKTreeItem& read) {
    Handover handover(to, read);
    handover.children = read.childItems();
    read.beginLoading();
    read.setChildItems({});
    read.endLoading();
    return handover;
}

// Takes the children of `read` that `item` and its matching items will take whole out of the read
// tree, so that configuring from it leaves them alone. The list and its index (every record's,
// every task's) move whole, never rebuilt here, and the children are attached once, by the item
// that takes them.
void detach(ZKTreeItem& item, ZKTreeItem& read, std::vector<Handover>& handovers) {
    if (&item.zkClass() != &read.zkClass()) return; // configuring replaces it
    if (item.totalChildsCount() == 0 && read.totalChildsCount() > 0) {
        ZKTreeItemSnapshot::Ptr node = read.snapshot();
        Handover& handover = handovers.emplace_back(item, read);
        handover.whole = read.giveUpChildItems();
        handover.node = std::move(node);
    } else {
        // A live list holding a few items of its own (the default task among every task): the
        // read ones of their ids stay behind to configure them, in the read order, and the own
        // items take their places in the list given up.
        // Found in one walk of the read list: a device's copy matches every task and record.
        std::vector<const ZKTreeItem*> theirsOfMine;
        for (const ZKTreeItemPtr& mine : item.fastEnumerator())
            if (const ZKTreeItemPtr theirs = read.childWithId(mine->ID())) theirsOfMine.push_back(theirs.get());
        std::sort(theirsOfMine.begin(), theirsOfMine.end());
        theirsOfMine.erase(std::unique(theirsOfMine.begin(), theirsOfMine.end()), theirsOfMine.end());
        std::vector<std::pair<std::size_t, ZKTreeItemPtr>> matched;
        const ZKTreeItemArray& all = read.fastEnumerator().toArrayUnsafe();
        for (std::size_t at = 0; at < all.size() && matched.size() < theirsOfMine.size(); ++at)
            if (std::binary_search(theirsOfMine.begin(), theirsOfMine.end(), all[at].get()))
                matched.emplace_back(at, all[at]);
        ZKTreeItemArray staying;
        std::vector<std::size_t> placed;
        for (const auto& [at, theirs] : matched) {
            detach(*item.childWithId(theirs->ID()), *theirs, handovers);
            staying.push_back(theirs);
            placed.push_back(at);
        }
        if (matched.size() < read.totalChildsCount()) {
            Handover handover(item, read);
            handover.placed = std::move(placed);
            // In one bracket of the read item alone: its hooks (a task container keeps its default
            // task last) see the list refilled, and its end walks none of the children given up.
            // Those staying join at the bracket's depth and keep it: they only configure.
            read.beginLoadingAlone();
            handover.whole = read.giveUpChildItems();
            read.setChildItems(staying);
            read.endLoadingAlone();
            handovers.push_back(std::move(handover));
        }
    }
    for (const ZKTreeItemClass::Key* key : read.zkClass().treeItemKeys()) {
        const Value theirs = key->get(read), mine = key->get(item);
        if (theirs.isObject() && mine.isObject()) detach(*mine.object(), *theirs.object(), handovers);
    }
}

// Puts the taker's own children, configured from the read ones that stayed behind, in those
// ones' places in the list given up; answers what now stands there. A read one that configuring
// left without an own item of its id is taken itself, out of the read list.
std::vector<const ZKTreeItem*> placeOwn(ZKTreeItem& to, Handover& handover) {
    std::vector<const ZKTreeItem*> placed;
    ZKTreeItemArray leaving;
    for (std::size_t at : handover.placed) {
        const ZKTreeItemPtr& theirs = handover.whole->objectAtIndex(at);
        if (ZKTreeItemPtr mine = to.childWithId(theirs->ID())) {
            placed.push_back(mine.get());
            handover.whole->replaceObjectAtIndexWithObjectOfSameId(at, std::move(mine));
        } else {
            placed.push_back(theirs.get());
            leaving.push_back(theirs);
        }
    }
    if (!leaving.empty()) handover.read->childsCollection().removeObjectsIdenticalTo(leaving);
    return placed;
}

// Configures the item from what stayed in the read tree, gives each taker its read children, and
// keeps the read tree's id index (released before anything was detached) for the live tree, so
// that the first add after a load does not build it on the main thread.
void takeOver(ZKTreeItem& item, ZKTreeItem& read, std::vector<Handover> handovers,
              std::unique_ptr<ZKTreeItem::TreeIds> ids) {
    if (ids) read.unlistTreeIn(*ids);
    item.configureWithItem(read);
    // The read children taken are listed already; the live ones placed among them are not.
    std::vector<const ZKTreeItem*> took, placed;
    for (Handover& handover : handovers) {
        ZKTreeItem& to = *handover.to;
        const std::vector<const ZKTreeItem*> own = placeOwn(to, handover);
        // A list taken whole joins at the depth it ends with, so the bracket is the item's alone
        // and its end walks none of the children (every record).
        const bool whole = handover.whole != nullptr;
        whole ? to.beginLoadingAlone() : to.beginLoading();
        if (whole)
            to.takeChildItems(std::move(handover.whole), *handover.read);
        else
            to.setChildItems(handover.children);
        to.setChildIdsArray(std::move(handover.childIds));
        // The read list's node was made with the read tree, off this thread; the end's hooks drop
        // it if they change the list. It is taken only over nodes of the held items, which were
        // configured in place (the record list's timer): theirs are small, and made here.
        if (handover.node && storesAlike(to, *handover.read, false)) {
            for (const ZKTreeItemClass::Key* key : to.zkClass().treeItemKeys())
                if (const Value held = key->get(to); held.isObject()) held.object()->snapshot();
            to.adoptSnapshot(std::move(handover.node));
        }
        whole ? to.endLoadingAlone() : to.endLoading();
        // A held item's subtree is not indexed, nor is one that configuring left out of the tree.
        if (to.rootItem() == &item) {
            took.push_back(&to);
            placed.insert(placed.end(), own.begin(), own.end());
        } else if (ids) {
            for (const ZKTreeItemPtr& child : to.fastEnumerator())
                child->unlistTreeIn(*ids);
        }
    }
    // Before the hooks, which may change the tree and so keep the index up to date or drop it.
    item.adoptTreeIds(std::move(ids), took, placed);
    for (const Handover& handover : handovers)
        handover.setTaking(false);
    for (const Handover& handover : handovers)
        handover.to->treeItemDidConfigure();
    if (!handovers.empty() && handovers.front().to.get() != &item) item.treeItemDidConfigure();
}

} // namespace

void prepare(ZKTreeItem& read) {
    read.snapshot();
    read.indexTreeIds();
}

void takeOverTree(ZKTreeItem& item, ZKTreeItem& read) {
    std::unique_ptr<ZKTreeItem::TreeIds> ids = read.releaseTreeIds();
    std::vector<Handover> handovers;
    handovers.push_back(detachChildren(item, read));
    takeOver(item, read, std::move(handovers), std::move(ids));
}

void takeOverMatching(ZKTreeItem& item, ZKTreeItem& read) {
    std::unique_ptr<ZKTreeItem::TreeIds> ids = read.releaseTreeIds();
    std::vector<Handover> handovers;
    detach(item, read, handovers);
    takeOver(item, read, std::move(handovers), std::move(ids));
}

} // namespace ZKTreeItemTakeOver
