/*
 * Exercises an ordered list that also indexes its elements by id, and checks that order, index and
 * delegate reports agree after each kind of change. RecordingDelegate logs the reports as text,
 * while order() and records() let lists be written as short ids. Where the right result is not
 * spelled out, a test takes it from a reference: std::stable_sort for sorting, a collection built
 * anew for the index after a splice.
 */
#include "model/ZKObjectWithIDsCollection.h"

#include "tests/model/support/TestItems.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Type = ZKObjectWithIDsCollectionModificationType;

// Logs the modification type as a number along with the count at the time of the call. The count
// proves the timing: adding to an empty list must log "will 1 n=0" before the change and "was 1
// n=1" after it.
class RecordingDelegate : public ZKObjectWithIDsCollectionDelegate {
  public:
    std::vector<std::string> calls;
    void objectWithIDsCollectionWillBeModifiedWithType(ZKObjectWithIDsCollection& c, Type type) override {
        calls.push_back("will " + std::to_string(long(type)) + " n=" + std::to_string(c.count()));
    }
    void objectWithIDsCollectionWasModifiedWithType(ZKObjectWithIDsCollection& c, Type type) override {
        calls.push_back("was " + std::to_string(long(type)) + " n=" + std::to_string(c.count()));
    }
};

std::string order(const ZKObjectWithIDsCollection& c) {
    return ids(c.toArray());
}

// Makes new objects on each call, so two calls with the same names give equal elements that are
// not the same objects.
ZKTreeItemArray records(std::initializer_list<const char*> names) {
    ZKTreeItemArray items;
    for (const char* n : names)
        items.push_back(record(n));
    return items;
}

TEST(ZKObjectWithIDsCollection, MutationsReportTheirTypeAroundTheChange) {
    ZKObjectWithIDsCollection c;
    RecordingDelegate delegate;
    c.setDelegate(&delegate);
    auto items = records({"a", "b"});
    c.addObject(items[0]);
    c.addObject(items[1]);
    c.removeObject(items[0].get());
    EXPECT_EQ(order(c), "b");
    EXPECT_EQ(c.objectByID("b"), items[1]);
    EXPECT_EQ(c.objectByID("a"), nullptr);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"will 1 n=0", "was 1 n=1", "will 1 n=1", "was 1 n=2",
                                                        "will 2 n=2", "was 2 n=1"}));
}

TEST(ZKObjectWithIDsCollection, ReplacingReportsRemoveAllFirstOnlyWhenNotEmpty) {
    ZKObjectWithIDsCollection c;
    RecordingDelegate delegate;
    c.setDelegate(&delegate);
    c.setItemsArrayStorage(records({"a", "b", "c"}));
    // Nothing was there to remove, so only the type 3 pair appears, from 0 to 3 elements.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"will 3 n=0", "was 3 n=3"}));
    delegate.calls.clear();
    c.setItemsArrayStorage(records({"x", "y", "z"}));
    // A replacement is reported as two changes even though the size stays the same: type 6 takes
    // the count from 3 to 0, then type 3 takes it from 0 to 3. A delegate sees the collection
    // empty in between.
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"will 6 n=3", "was 6 n=0", "will 3 n=0", "was 3 n=3"}));
    EXPECT_EQ(c.objectByID("y")->ID(), "y");
    EXPECT_EQ(c.objectByID("a"), nullptr);
}

TEST(ZKObjectWithIDsCollection, RemovingAListIsOneChangeAndSkipsUnknownIds) {
    auto items = records({"a", "b", "c", "d"});
    ZKObjectWithIDsCollection c(items);
    RecordingDelegate delegate;
    c.setDelegate(&delegate);
    c.removeObjectsArray({items[0], items[2], record("unknown"), items[3]});
    EXPECT_EQ(order(c), "b");
    EXPECT_EQ(c.objectByID("c"), nullptr);
    // Four objects are named but one is not listed, so a single type 4 pair covers the drop from 4
    // elements to 1.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"will 4 n=4", "was 4 n=1"}));
}

TEST(ZKObjectWithIDsCollection, SortMoveAndRekeyAreNotReported) {
    auto items = records({"b", "a"});
    ZKObjectWithIDsCollection c(items);
    RecordingDelegate delegate;
    c.setDelegate(&delegate);
    c.sortUsingComparator([](const ZKTreeItem& x, const ZKTreeItem& y) { return x.ID() < y.ID(); });
    EXPECT_EQ(order(c), "a,b");
    // The target is counted before the element is taken out, so 2 means the end of this
    // two-element list and a,b becomes b,a.
    EXPECT_TRUE(c.moveObjectFromIndexToIndex(0, 2));
    // The rename happens inside the callback, which lets the collection act both before and after
    // the id changes and move the index entry along with it.
    c.changeIDOfObjectWithID("a", [&] { items[1]->setID("z"); });
    EXPECT_EQ(c.objectByID("z"), items[1]);
    EXPECT_EQ(c.objectByID("a"), nullptr);
    EXPECT_TRUE(delegate.calls.empty());
}

TEST(ZKObjectWithIDsCollection, SortIsStableWhateverTheOrderBefore) {
    // Keyed by the id's first letter; the numbers tell items with equal keys apart.
    auto byKey = [](const ZKTreeItem& x, const ZKTreeItem& y) { return x.ID()[0] < y.ID()[0]; };
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const std::size_t size = random() % 40;
        const int outOfPlace = round % 3 == 0 ? int(size) : int(random() % 4); // shuffled or nearly sorted
        std::vector<char> keys(size);
        for (auto& key : keys)
            key = char('a' + random() % 6);
        std::sort(keys.begin(), keys.end());
        // The size check also guards the remainder: for an empty list, random() % size would
        // divide by zero.
        for (int i = 0; i < outOfPlace && size > 1; ++i)
            std::swap(keys[random() % size], keys[random() % size]);
        ZKTreeItemArray items;
        for (std::size_t i = 0; i < size; ++i)
            items.push_back(record(std::string(1, keys[i]) + std::to_string(i)));
        ZKTreeItemArray expected = items;
        // For a given input and key there is just one stable order, so the standard algorithm's
        // result can be compared element by element.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const auto& x, const auto& y) { return byKey(*x, *y); });
        ZKObjectWithIDsCollection c(items);
        c.sortUsingComparator(byKey);
        ASSERT_EQ(order(c), ids(expected)) << "from " << ids(items);
    }
}

TEST(ZKObjectWithIDsCollection, MoveTable) {
    struct Case {
        std::size_t from, to;
        bool answer;
        const char* expected;
    };
    // The target names the gap before the element at that index in the old list. Moving 0 to 3
    // puts A before D, giving B,C,A,D. The gaps 2 and 3 lie on either side of C, so both leave the
    // order alone yet still answer true. A target past the end, such as 99, means the end, but a
    // source past the end, such as 4, is refused.
    const std::vector<Case> cases = {
        {0, 3, true, "B,C,A,D"}, {0, 4, true, "B,C,D,A"},  {3, 0, true, "D,A,B,C"},  {2, 2, true, "A,B,C,D"},
        {2, 3, true, "A,B,C,D"}, {4, 1, false, "A,B,C,D"}, {1, 99, true, "A,C,D,B"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.from) + "->" + std::to_string(k.to));
        ZKObjectWithIDsCollection c(records({"A", "B", "C", "D"}));
        EXPECT_EQ(c.moveObjectFromIndexToIndex(k.from, k.to), k.answer);
        EXPECT_EQ(order(c), k.expected);
    }
}

TEST(ZKObjectWithIDsCollection, LookupsGoByIdNotIdentity) {
    auto items = records({"a", "b"});
    ZKObjectWithIDsCollection c(items);
    EXPECT_TRUE(c.containsObject(record("a").get()));
    EXPECT_FALSE(c.containsObject(record("q").get()));
    EXPECT_FALSE(c.containsObject(nullptr));
    EXPECT_EQ(c.objectByID(""), nullptr);
    EXPECT_EQ(c.lastObject(), items[1]);
    EXPECT_EQ(c.indexOfObject(items[1].get()), 1u);
    EXPECT_EQ(c.indexOfObject(record("q").get()), ZKNotFound);
    // A different object equal to an element (same class, id and values) is found at its place.
    EXPECT_EQ(c.indexOfObject(record("b").get()), 1u);
    // Two elements make index 2 the first one outside the list for reading. The insertion is tried
    // at 3, one beyond the position just after the last element.
    EXPECT_THROW(c.objectAtIndex(2), std::out_of_range);
    EXPECT_THROW(c.insertObjectAtIndex(record("x"), 3), std::out_of_range);
}

TEST(ZKObjectWithIDsCollection, DuplicateIdsKeepTheLaterInTheIndex) {
    auto first = record("a"), second = record("a");
    ZKObjectWithIDsCollection c(ZKTreeItemArray{first, second});
    EXPECT_EQ(c.count(), 2u);
    EXPECT_EQ(c.objectByID("a"), second);
    // Two elements share one id and the index holds one element per id, so it cannot cover the
    // whole list.
    EXPECT_FALSE(c.isIndexComplete());
    // Equal elements are removed together.
    c.removeObject(first.get());
    // Removing first also takes second, because removeObject goes by equality. spliceObjects,
    // tested further down, goes by identity and would leave the namesake in place.
    EXPECT_EQ(c.count(), 0u);
}

TEST(ZKObjectWithIDsCollection, RenamingKeysTheElementByItsNewId) {
    auto first = record("a"), second = record("a"), other = record("b");
    ZKObjectWithIDsCollection c(ZKTreeItemArray{first, second, other});
    // The index holds the later duplicate under a, so second is the element whose entry moves to
    // z. The element first still carries the id a but has no entry.
    c.changeIDOfObjectWithID("a", [&] { second->setID("z"); });
    EXPECT_EQ(c.objectByID("z"), second);
    EXPECT_EQ(c.objectByID("a"), nullptr); // the earlier duplicate waits for a rebuild
    c.rebuildIndex();
    EXPECT_EQ(c.objectByID("a"), first);
    // After the rename the ids are a, z and b, one for each element, so the rebuilt index covers
    // the whole list.
    EXPECT_TRUE(c.isIndexComplete());
    // Onto an id already indexed: the renamed element takes the entry.
    c.changeIDOfObjectWithID("b", [&] { other->setID("z"); });
    // Both second and other now carry the id z. Only the one renamed last can be found by it,
    // though both stay in the list.
    EXPECT_EQ(c.objectByID("z"), other);
    EXPECT_EQ(c.objectByID("b"), nullptr);
    // An id not indexed still renames, and indexes nothing.
    c.changeIDOfObjectWithID("q", [&] { first->setID("y"); });
    // The callback runs even though no entry exists for q. The index never learns of the new id,
    // so looking up y finds nothing.
    EXPECT_EQ(first->ID(), "y");
    EXPECT_EQ(c.objectByID("y"), nullptr);
}

// A splice must leave the list and its index as building them anew from the result would: every
// element under its id, nothing left under a removed one, and the later of two equal ids indexed.
TEST(ZKObjectWithIDsCollection, ASpliceLeavesTheIndexAsARebuildWould) {
    struct Case {
        const char* name;
        std::vector<std::string> before, removed;
        // Places refer to the finished list, not to the one before the splice. Adding x at 0, y at
        // 2 and z at 4 to a,b gives x,a,y,b,z.
        std::vector<std::pair<std::size_t, std::string>> added;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"nothing", {"a", "b"}, {}, {}, "a,b"},
        {"removals only", {"a", "b", "c", "d"}, {"a", "c"}, {}, "b,d"},
        {"additions at both ends and between", {"a", "b"}, {}, {{0, "x"}, {2, "y"}, {4, "z"}}, "x,a,y,b,z"},
        {"consecutive additions", {"a", "b"}, {}, {{1, "x"}, {2, "y"}, {4, "z"}}, "a,x,y,b,z"},
        {"an element moves within the list", {"a", "b", "c"}, {"a"}, {{2, "a"}}, "b,c,a"},
        {"an added id equal to a kept one", {"a", "b"}, {}, {{0, "b"}}, "b,a,b"},
        {"an element moves to the front", {"a", "b"}, {"b"}, {{0, "b"}}, "b,a"},
        {"an element that is not listed", {"a"}, {"q"}, {{1, "x"}}, "a,x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, ZKTreeItemPtr> made;
        // Makes one object per id and returns that same object on later requests. An id that is
        // both removed and added therefore stands for one element that moves, not for a lookalike
        // taking its place.
        auto item = [&](const std::string& id) -> ZKTreeItemPtr& {
            ZKTreeItemPtr& slot = made[id];
            if (!slot) slot = record(id.c_str());
            return slot;
        };
        ZKTreeItemArray list, removed;
        for (const auto& id : c.before)
            list.push_back(item(id));
        for (const auto& id : c.removed)
            removed.push_back(id == "q" ? record("q") : item(id));
        // In the case that adds b to a,b without removing it, a new record is made, so the list
        // ends up with two distinct b elements. In the cases that move an element, the removed
        // object itself is added back.
        std::vector<std::pair<std::size_t, ZKTreeItemPtr>> added;
        for (const auto& [at, id] : c.added)
            // An id listed and not removed joins as a second element.
            added.emplace_back(at, std::find(c.removed.begin(), c.removed.end(), id) == c.removed.end() &&
                                           std::find(c.before.begin(), c.before.end(), id) != c.before.end()
                                       ? record(id.c_str())
                                       : item(id));
        ZKObjectWithIDsCollection spliced(list);
        RecordingDelegate delegate;
        spliced.setDelegate(&delegate);
        spliced.spliceObjects(removed, added);
        EXPECT_EQ(order(spliced), c.after);
        // A splice is reported as one type 3 pair whatever it does, including when it only removes
        // elements or changes nothing.
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{"will 3 n=" + std::to_string(c.before.size()),
                                                             "was 3 n=" + std::to_string(spliced.count())}));
        // Built from the finished order, this index is the reference for which element wins a
        // repeated id. For b,a,b it is the last b, and the index counts as incomplete.
        const ZKObjectWithIDsCollection rebuilt(spliced.toArray());
        for (const auto& element : spliced)
            EXPECT_EQ(spliced.objectByID(element->ID()), rebuilt.objectByID(element->ID())) << element->ID();
        // The loop above asks only for ids still in the list. An entry left behind for a removed
        // element would go unnoticed without asking for the removed ids as well.
        for (const auto& id : c.removed)
            EXPECT_EQ(spliced.objectByID(id), rebuilt.objectByID(id)) << id;
        EXPECT_EQ(spliced.isIndexComplete(), rebuilt.isIndexComplete());
    }
}

// A splice takes out exactly the objects it names, whether the list indexes every element (the
// index finds them) or not (repeated or empty ids: the list is walked); a namesake stays.
TEST(ZKObjectWithIDsCollection, ASpliceRemovesTheObjectsNamedAndNoNamesake) {
    struct Case {
        const char* name;
        std::vector<const char*> before;
        std::vector<int> removed; // positions in `before`; -1 - p: a namesake of the one at p
        std::vector<std::pair<std::size_t, const char*>> added;
        std::string after;
        std::size_t keptAt; // a position in `before` whose object must stay
    };
    // Naming b twice must count as one removal: a,b,c loses one element and gains x, so the
    // finished list has three places and x fits at 2. The repeated and empty ids cover lists whose
    // index does not reach every element.
    const std::vector<Case> cases = {
        {"a namesake of a listed element", {"a", "b", "c"}, {-1}, {{3, "x"}}, "a,b,c,x", 0},
        {"the second of a repeated id", {"a", "a", "b"}, {1}, {{2, "x"}}, "a,b,x", 0},
        {"the first of a repeated id", {"a", "a", "b"}, {0}, {}, "a,b", 1},
        {"an element without an id", {"a", "", "b"}, {1}, {{2, "x"}}, "a,b,x", 0},
        {"an element named twice", {"a", "b", "c"}, {1, 1}, {{2, "x"}}, "a,c,x", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZKTreeItemArray list;
        for (const char* id : c.before)
            list.push_back(record(id));
        ZKTreeItemArray removed;
        // For -1 the position is -1 - (-1) = 0, so a new record with the id of the first element
        // is named. It is not in the list, and nothing may be removed on its account.
        for (int at : c.removed)
            removed.push_back(at >= 0 ? list[at] : record(c.before[-1 - at]));
        std::vector<std::pair<std::size_t, ZKTreeItemPtr>> added;
        for (const auto& [at, id] : c.added)
            added.emplace_back(at, record(id));
        ZKObjectWithIDsCollection spliced(list);
        spliced.spliceObjects(removed, added);
        EXPECT_EQ(order(spliced), c.after);
        const ZKTreeItemArray now = spliced.toArray();
        // Compares pointers, since the ids cannot show which of two a elements survived.
        EXPECT_NE(std::find(now.begin(), now.end(), list[c.keptAt]), now.end());
        for (int at : c.removed) {
            if (at < 0) continue;
            EXPECT_EQ(std::find(now.begin(), now.end(), list[at]), now.end()) << at;
        }
    }
}

TEST(ZKObjectWithIDsCollection, ASpliceRefusesPlacesOutsideTheNewListAndChangesNothing) {
    auto items = records({"a", "b"});
    ZKObjectWithIDsCollection c(items);
    // Removing one of two elements and adding one leaves places 0 and 1, so 2 lies outside the
    // finished list.
    EXPECT_THROW(c.spliceObjects({items[0]}, {{2, record("x")}}), std::out_of_range);
    // Place 1 exists in the finished list of four, but two additions cannot both take it.
    EXPECT_THROW(c.spliceObjects({}, {{1, record("x")}, {1, record("y")}}), std::out_of_range);
    EXPECT_EQ(order(c), "a,b");
    // The first refused splice named this element for removal. Finding it still listed and indexed
    // shows that the places are checked before anything is changed.
    EXPECT_EQ(c.objectByID("a"), items[0]);
}

// Taking a list whole moves its order and index: the other collection is left empty and says so.
TEST(ZKObjectWithIDsCollection, TakingAnotherListMovesItsOrderAndIndex) {
    auto mine = records({"m"}), theirs = records({"a", "b"});
    ZKObjectWithIDsCollection to(mine), from(theirs);
    RecordingDelegate toDelegate, fromDelegate;
    to.setDelegate(&toDelegate);
    from.setDelegate(&fromDelegate);
    to.takeObjectsFrom(from);
    EXPECT_EQ(order(to), "a,b");
    EXPECT_EQ(to.objectByID("b"), theirs[1]);
    EXPECT_EQ(to.objectByID("m"), nullptr);
    EXPECT_EQ(from.count(), 0u);
    EXPECT_EQ(from.objectByID("a"), nullptr);
    // The receiver reports the same sequence as a replacement through setItemsArrayStorage: its
    // own element goes, then two arrive. The other collection reports only that it was emptied.
    EXPECT_EQ(toDelegate.calls, (std::vector<std::string>{"will 6 n=1", "was 6 n=0", "will 3 n=0", "was 3 n=2"}));
    EXPECT_EQ(fromDelegate.calls, (std::vector<std::string>{"will 6 n=2", "was 6 n=0"}));
}

} // namespace
