/*
 * Checks which items a filtered container keeps and which delegate calls each change causes.
 * Source answers the container from plain fields, and its respondsTo methods decide which ways of
 * asking are open. ScoredItem and AtLeast supply items and a filter that compare by number.
 * Recorder turns the delegate calls into strings, so a test can compare the whole sequence, order
 * included, in one step.
 */
#include "model/ZKFilteredContainer.h"

#include "model/ZKFilteredContainerDataSource.h"
#include "model/ZKFilteredContainerDelegate.h"
#include "model/ZKFiltrationSupportProtocol.h"
#include "tests/model/support/TestItems.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Passes the items whose number is at least its own.
struct AtLeast : ZKFilterProtocol {
    explicit AtLeast(double n) : number(n) {}
    double number;
};

// A record that can be filtered. Plain records lack the ZKFiltrationSupportProtocol base, and the
// tests mix both kinds to show that the container drops the plain ones.
class ScoredItem : public RecordItem, public ZKFiltrationSupportProtocol {
  public:
    explicit ScoredItem(Creation c) : RecordItem(c) {}
    // The class object is built on the first call, on top of RecordItem's, and the static
    // reference hands the same one to later calls.
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<ScoredItem>("ScoredItem", RecordItem::treeItemClass()).define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // The bound is included, so an item numbered 3 passes AtLeast(3). ZKEmptyFilter passes every
    // item, and a filter of another type rejects it.
    bool isMatchingFilter(const ZKFilterProtocol& filter) const override {
        if (const auto* atLeast = dynamic_cast<const AtLeast*>(&filter)) return number() >= atLeast->number;
        return dynamic_cast<const ZKEmptyFilter*>(&filter) != nullptr;
    }
    // All filters must pass, so an empty list accepts the item, while a null entry rejects it.
    bool isMatchingFiltersArray(const std::vector<const ZKFilterProtocol*>& filters) const override {
        return std::all_of(filters.begin(), filters.end(),
                           [&](auto* f) { return f && isMatchingFilter(*f); });
    }
};

std::shared_ptr<ScoredItem> scored(const std::string& id, double number = 0) {
    auto item = ZKTreeItem::create<ScoredItem>();
    item->setID(id);
    item->setNumber(number);
    return item;
}

// Offers items as a list or by index, and filters in any of the three ways (or none).
struct Source : ZKFilteredContainerDataSource {
    // May hold null entries: one test places a null among the items and expects the container to
    // skip it.
    ZKTreeItemArray items;
    bool itemsByIndex = false;
    // For these three, having a value means that the source offers that way of filtering. The
    // methods below dereference them unchecked, so each may be called only after its respondsTo
    // method has answered true.
    std::optional<ZKFilterPtr> single;
    std::optional<std::vector<ZKFilterPtr>> list;
    std::optional<std::vector<ZKFilterPtr>> indexed;
    // False withholds the count while filters are still offered by index. The container is then
    // expected to apply no filter at all.
    bool answersFilterCount = true;

    // One flag drives both ways of listing items, so exactly one of them is offered at a time.
    bool respondsToFilteredContainerSourceItemsArray() const override { return !itemsByIndex; }
    ZKTreeItemArray filteredContainerSourceItemsArray(const ZKFilteredContainer&) override { return items; }
    bool respondsToFilteredContainerNumberOfItems() const override { return itemsByIndex; }
    std::size_t filteredContainerNumberOfItems(const ZKFilteredContainer&) override { return items.size(); }
    bool respondsToFilteredContainerItemAtIndex() const override { return itemsByIndex; }
    ZKTreeItemPtr filteredContainerItemAtIndex(const ZKFilteredContainer&, std::size_t i) override {
        // at() throws on an index past the end, so a container that overruns its count fails the
        // test instead of reading stray memory.
        return items.at(i);
    }

    bool respondsToFilteredContainerFilter() const override { return single.has_value(); }
    ZKFilterPtr filteredContainerFilter(const ZKFilteredContainer&) override { return *single; }
    bool respondsToFilteredContainerFiltersArray() const override { return list.has_value(); }
    std::vector<ZKFilterPtr> filteredContainerFiltersArray(const ZKFilteredContainer&) override {
        return *list;
    }
    bool respondsToFilteredContainerFiltersCount() const override {
        return indexed.has_value() && answersFilterCount;
    }
    std::size_t filteredContainerFiltersCount(const ZKFilteredContainer&) override { return indexed->size(); }
    bool respondsToFilteredContainerFilterAtIndex() const override { return indexed.has_value(); }
    ZKFilterPtr filteredContainerFilterAtIndex(const ZKFilteredContainer&, std::size_t i) override {
        return indexed->at(i);
    }
};

struct Recorder : ZKFilteredContainerDelegate {
    std::vector<std::string> calls;
    void filteredContainerWillUpdate(ZKFilteredContainer&) override { calls.push_back("will update"); }
    void filteredContainerDidUpdate(ZKFilteredContainer& c) override {
        // Reads the container during the call, so the entry also shows that the new items are
        // already in place when the delegate hears of the update.
        calls.push_back("did update " + ids(c.array()));
    }
    void filteredContainerWillActionWithTypeForItemsArray(ZKFilteredContainer&, ZKTreeItemEventType type,
                                                          const ZKTreeItemArray& items) override {
        calls.push_back("will " + std::to_string(unsigned(type)) + " " + ids(items));
    }
    void filteredContainerDidActionWithTypeForItemsArray(ZKFilteredContainer&, ZKTreeItemEventType type,
                                                         const ZKTreeItemArray& items) override {
        calls.push_back("did " + std::to_string(unsigned(type)) + " " + ids(items));
    }
};

TEST(ZKFilteredContainer, ReportsWhatCameAndWentByIdentityNotOrder) {
    const auto a = scored("a"), b = scored("b"), c = scored("c");
    const auto aCopy = std::static_pointer_cast<ScoredItem>(a->copy());
    ASSERT_TRUE(aCopy->isEqual(*a));
    // Each case starts from a,b. With b,c next, a goes and c comes, which gives one pair of update
    // calls. A change in one direction gives an action pair instead, with type 1 for removal and 0
    // for addition. The copy of a has the same id but is another object, so it counts as one gone
    // and one come.
    const struct {
        const char* name;
        ZKTreeItemArray next;
        std::vector<std::string> calls;
    } cases[] = {
        {"both", {b, c}, {"will update", "did update b,c"}},
        {"removed only", {a}, {"will 1 b", "did 1 b"}},
        {"added only", {a, b, c}, {"will 0 c", "did 0 c"}},
        {"order only", {b, a}, {}},
        {"an equal copy is another item", {aCopy, b}, {"will update", "did update a,b"}},
        {"emptied", {}, {"will 1 a,b", "did 1 a,b"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ZKFilteredContainer container;
        container.setArray({a, b});
        Recorder recorder;
        // Attached only after the starting items are set, so that filling the container is not
        // recorded.
        container.setDelegate(&recorder);
        container.setArray(test.next);
        EXPECT_EQ(recorder.calls, test.calls);
        // Checked for the unreported case too: going from a,b to b,a makes no calls, yet the new
        // order must be stored.
        EXPECT_EQ(ids(container.array()), ids(test.next));
    }
}

TEST(ZKFilteredContainer, KeepsTheFilterableItemsThatPassInSourceOrder) {
    for (bool byIndex : {false, true}) {
        SCOPED_TRACE(byIndex ? "by index" : "as a list");
        Source source;
        source.itemsByIndex = byIndex;
        // With AtLeast(3), the plain record and the null are dropped as not filterable and the
        // item numbered 1 falls below the bound. That leaves five and three, in source order
        // rather than by number.
        source.items = {record("plain"), scored("one", 1), scored("five", 5), nullptr, scored("three", 3)};
        source.single = std::make_shared<AtLeast>(3);
        ZKFilteredContainer container;
        Recorder recorder;
        container.setDelegate(&recorder);
        container.setDataSource(&source);
        EXPECT_EQ(ids(container.array()), "five,three");
        // Setting the data source loads the items at once, without a call to update(), and is
        // reported as an addition because the container was empty.
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"will 0 five,three", "did 0 five,three"}));

        source.single.reset(); // no filter: every filterable item passes, plain records still not
        // The source's fields are plain data and announce nothing, so the container has to be told
        // to read them again.
        container.update();
        EXPECT_EQ(ids(container.array()), "one,five,three");
    }
}

TEST(ZKFilteredContainer, TakesFiltersInTheFirstWayTheSourceOffers) {
    const ZKFilterPtr low = std::make_shared<AtLeast>(1), high = std::make_shared<AtLeast>(5);
    const struct {
        const char* name;
        std::function<void(Source&)> offer;
        // The number of filters the container should report. For an index without its count this
        // is 0, so the AtLeast(5) on offer is ignored and all three items stay.
        std::size_t count;
        const char* kept; // of items scored 0, 1 and 5
    } cases[] = {
        {"one filter", [&](Source& s) { s.single = high; }, 1, "5"},
        {"a list",
         [&](Source& s) {
             s.list = {{low, high}};
         },
         2, "5"},
        {"a list before the count", [&](Source& s) { s.list = {{low}}, s.indexed = {{high}}; }, 1, "1,5"},
        {"count and index", [&](Source& s) { s.indexed = {{low}}; }, 1, "1,5"},
        {"index without its count", [&](Source& s) { s.indexed = {{high}}, s.answersFilterCount = false; }, 0,
         "0,1,5"},
        {"nothing", [](Source&) {}, 0, "0,1,5"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Source source;
        source.items = {scored("0", 0), scored("1", 1), scored("5", 5)};
        test.offer(source);
        ZKFilteredContainer container;
        container.setDataSource(&source);
        EXPECT_EQ(container.filtersCount(), test.count);
        EXPECT_EQ(container.filtersArray().size(), test.count);
        EXPECT_EQ(ids(container.array()), test.kept);
    }
    // Past a list's end, or with nothing to ask, a filter that passes everything.
    Source source;
    ZKFilteredContainer container;
    // Without a data source the answer is still a filter object, not null.
    EXPECT_NE(dynamic_cast<const ZKEmptyFilter*>(container.filterAtIndex(0).get()), nullptr);
    source.list = {{low}};
    container.setDataSource(&source);
    EXPECT_EQ(container.filterAtIndex(0), low);
    EXPECT_NE(dynamic_cast<const ZKEmptyFilter*>(container.filterAtIndex(1).get()), nullptr);
    source.list.reset();
    source.single = high;
    // A single filter answers for any index, even 9. No update() came after the source changed, so
    // filterAtIndex must ask the source anew.
    EXPECT_EQ(container.filterAtIndex(9), high);
}

TEST(ZKFilteredContainer, ReadsOnlyInsideItsItemsAndFindsEqualItems) {
    const auto a = scored("a"), b = scored("b");
    ZKFilteredContainer container;
    container.setArray({a, b});
    EXPECT_EQ(container.count(), 2u);
    EXPECT_EQ(container.objectAtIndex(1), b);
    // The largest std::size_t, which is what an index of -1 turns into. Adding one to it wraps to
    // 0, so a bounds check written that way would let it through.
    EXPECT_EQ(container.objectAtIndex(std::size_t(-1)), nullptr);
    EXPECT_EQ(container.objectAtIndex(2), nullptr);
    // The copy is a different object with equal values, so this search goes by equality, whereas
    // setArray compares by identity.
    EXPECT_EQ(container.indexOfObject(b->copy().get()), 1u);
    EXPECT_EQ(container.indexOfObject(scored("c").get()), ZKNotFound);
    EXPECT_EQ(container.indexOfObject(nullptr), ZKNotFound);
}

} // namespace
