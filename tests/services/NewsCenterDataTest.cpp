/*
 * Feeds server replies and saved caches to ZKNewsCenterData and checks the merged list, the events
 * its delegate receives and the dates it keeps in the defaults. A reply goes in through
 * addNewsData(), which filters and sorts the items; toDictionary() gives the cache from which a
 * later object can be built. The last loaded date is kept in the suite defaults and the badge date
 * in the standard ones, so both outlast a single object. Times are offsets in seconds from the
 * fake scheduler's clock, which makes the expected dates exact.
 */
#include "services/ZKNewsCenterData.h"

#include "tests/services/NewsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
constexpr const char* kBundle = "com.ombrelyn.kettledesk";
constexpr double kHour = 3600;

struct NewsData : NewsWorld {
    // Declared before data and so destroyed after it, since data is given its address.
    RecordingNewsDataDelegate delegate;
    std::unique_ptr<ZKNewsCenterData> data;

    // Replaces the object but keeps both defaults, as a new run of the application would. The
    // delegate is set after construction, so it hears nothing of what the constructor does.
    void create(const Value& cache = Value()) {
        data = std::make_unique<ZKNewsCenterData>(cache, true, kBundle, standard, &suite);
        data->setDelegate(&delegate);
    }
    void add(const json& reply) { data->addNewsData(replyValue(reply)); }
};

} // namespace

TEST(NewsCenterDataTest, MergesRepliesIntoOneListNewestFirst) {
    NewsData w;
    // In the expected lists a star marks an item that is still new. An item that does not say,
    // like nodate, counts as new. When a reply comes, items already held stay only if its newsIDs
    // name them; its own news are then added without comparing ids, which is how "a" can appear
    // twice.
    const struct {
        const char* name;
        std::vector<json> replies;
        const char* list;
    } cases[] = {
        {"newest first, dateless last, read flag kept",
         {{{"news",
            {newsObject(w, "old", -3 * kHour), {{"newsId", "nodate"}}, newsObject(w, "new", -kHour, {{"isNew", false}}),
             newsObject(w, "mid", -2 * kHour)}}}},
         "new mid* old* nodate*"},
        {"a reply without ids or news empties the list",
         {{{"news", {newsObject(w, "a", -kHour)}}}, json::object()},
         ""},
        {"only listed ids stay", {{{"news", {newsObject(w, "a", -kHour), newsObject(w, "b", -2 * kHour)}}}, {{"newsIDs", {"b"}}}},
         "b*"},
        {"the same id twice gives two items",
         {{{"news", {newsObject(w, "a", -kHour)}}}, {{"newsIDs", {"a"}}, {"news", {newsObject(w, "a", -kHour)}}}},
         "a* a*"},
        {"an item excepting this app never enters",
         {{{"news", {newsObject(w, "a", -kHour, {{"Exceptions", {"com.other", kBundle}}}), newsObject(w, "b", -kHour)}}}},
         "b*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty list; the replies within a case build on one another.
        w.create();
        for (const json& reply : c.replies)
            w.add(reply);
        EXPECT_EQ(listString(*w.data), c.list);
    }
}

TEST(NewsCenterDataTest, TheCacheMergesWithoutExceptionsOrMessagesAndKeepsTheThirtyNewest) {
    NewsData w;
    w.create();
    // Two replies, since one brings at most as many items as the cache keeps.
    json first = json::array(), second = json::array(), firstIDs = json::array();
    // Item n is n hours old and even numbers are new, so n0 is the newest and n29 the last that
    // fits into a cache of thirty.
    for (int n = 0; n < 40; ++n) {
        (n < 20 ? first : second).push_back(newsObject(w, "n" + std::to_string(n), -n * kHour, {{"isNew", n % 2 == 0}}));
        if (n < 20) firstIDs.push_back("n" + std::to_string(n));
    }
    // Dated one second ahead, it would head the list if the exception did not keep it out; the
    // count of 40 below shows that it did.
    second.push_back(newsObject(w, "mine", 1, {{"Exceptions", {kBundle}}}));
    w.add({{"news", first}});
    // Naming the first twenty identifiers keeps them; without newsIDs this reply would leave just
    // its own items.
    w.add({{"ts", {{"NOW()", "2023-11-14 23:13:20"}}}, {"newsIDs", firstIDs}, {"news", second}});
    ASSERT_EQ(w.data->numberOfNews(), 40u);

    const Value cache = w.data->toDictionary();
    EXPECT_EQ(cache["ts"]["NOW()"], Value("2023-11-14 23:13:20"));
    ASSERT_EQ(cache["news"].array().size(), ZKNewsCenterData::maxNumberOfNewsForSave);

    // A cached item that excepts this app stays: only replies are filtered.
    Value::Dictionary withException = cache.dictionary();
    Value::Array items = cache["news"].array();
    // At 100 hours old it sorts behind the thirty saved items, so it is expected at the end.
    items.push_back(replyValue({{"news", {newsObject(w, "mine", -100 * kHour, {{"Exceptions", {kBundle}}})}}})["news"].array()[0]);
    withException["news"] = items;
    RecordingNewsDataDelegate quiet;
    ZKNewsCenterData restored(Value(withException), true, kBundle, w.standard, &w.suite);
    restored.setDelegate(&quiet);
    std::string expected;
    for (int n = 0; n < 30; ++n)
        expected += "n" + std::to_string(n) + (n % 2 == 0 ? "* " : " ");
    // These are 31 items: the limit of thirty applies when the cache is made, not when it is read.
    EXPECT_EQ(listString(restored), expected + "mine*");
    EXPECT_EQ(restored.lastDate(), "2023-11-14 23:13:20");
    EXPECT_TRUE(quiet.events.empty());
}

TEST(NewsCenterDataTest, OneReplyNotifiesAtMostItsNewestDueItemNewerThanTheLastLoadedOne) {
    NewsData w;
    // An item qualifies for the push when its due date is still ahead and its own date is later
    // than the last loaded one. In the first case c is the newest but has no due date, so b is
    // announced. In the third, a is dated exactly at the last loaded date, which is not later, so
    // nothing is. A reply without items still gives "update" but no "changed".
    const struct {
        const char* name;
        std::optional<double> lastLoaded; // offset from now
        json news;
        std::vector<std::string> events;
    } cases[] = {
        {"the newest due item", std::nullopt,
         {newsObject(w, "a", -2 * kHour, {{"pushDueDate", w.at(kHour)}}),
          newsObject(w, "b", -kHour, {{"pushDueDate", w.at(kHour)}}), newsObject(w, "c", 0)},
         {"push:b", "changed", "update"}},
        {"a due date in the past", std::nullopt, {newsObject(w, "a", -kHour, {{"pushDueDate", w.at(-1)}})}, {"changed", "update"}},
        {"not later than the last loaded date", -kHour,
         {newsObject(w, "a", -kHour, {{"pushDueDate", w.at(kHour)}}), newsObject(w, "b", -2 * kHour, {{"pushDueDate", w.at(kHour)}})},
         {"changed", "update"}},
        {"no news, no notification", std::nullopt, json::array(), {"update"}},
        {"equal dates give the first", std::nullopt,
         {newsObject(w, "a", -kHour, {{"pushDueDate", w.at(kHour)}}), newsObject(w, "b", -kHour, {{"pushDueDate", w.at(kHour)}})},
         {"push:a", "changed", "update"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave their date in the suite, so it is removed or set before create()
        // makes the object that uses it.
        w.suite.removeObjectForKey("lastLoadedDate");
        if (c.lastLoaded) w.suite.setObjectForKey(Value::date(w.scheduler.now() + *c.lastLoaded), "lastLoadedDate");
        w.create();
        w.add({{"news", c.news}});
        EXPECT_EQ(w.delegate.events, c.events);
        w.delegate.events.clear();
    }
    // The last loaded date follows the newest item of a reply that brought items, in the suite too.
    EXPECT_EQ(w.suite.objectForKey("lastLoadedDate"), Value::date(w.scheduler.now() - kHour));
}

TEST(NewsCenterDataTest, TheBadgeDateIsTheNewestDueItemAndIsNeverCleared) {
    NewsData w;
    w.create();
    w.add({{"news", {newsObject(w, "a", -kHour)}}});
    EXPECT_FALSE(w.data->latestBadgeDate());
    EXPECT_TRUE(w.standard.objectForKey("NEED_SHOW_BADGE_KEY").isNone());

    w.delegate.events.clear();
    // Naming "a" keeps it beside the two new items. Both have due dates ahead, and c wins because
    // the item itself is newer (half an hour old against two hours).
    w.add({{"newsIDs", {"a"}},
           {"news",
            {newsObject(w, "b", -2 * kHour, {{"badgeDueDate", w.at(kHour)}}),
             newsObject(w, "c", -kHour / 2, {{"badgeDueDate", w.at(2 * kHour)}})}}});
    EXPECT_EQ(w.delegate.events, (std::vector<std::string>{"badge", "changed", "update"}));
    // The badge date is the item's own date, not its due date. It is computed before the clock
    // moves, so it stays comparable below.
    const double newest = w.scheduler.now() - kHour / 2;
    EXPECT_EQ(w.data->latestBadgeDate(), newest);
    EXPECT_EQ(w.standard.objectForKey("NEED_SHOW_BADGE_KEY"), Value::date(newest));

    // The same badge date tells no one; once every due date has passed the date stays.
    w.delegate.events.clear();
    w.data->checkBadgeState();
    // Three hours pass both due dates, which lay one and two hours ahead.
    w.scheduler.advance(3 * kHour);
    w.data->checkBadgeState();
    EXPECT_TRUE(w.delegate.events.empty());
    EXPECT_EQ(w.data->latestBadgeDate(), newest);

    // A new list restores it from the standard defaults.
    w.create();
    EXPECT_EQ(w.data->latestBadgeDate(), newest);
}

TEST(NewsCenterDataTest, MarkingAnItemReadAsksForASaveAndMarkingItUnreadDoesNot) {
    NewsData w;
    w.create();
    w.add({{"news", {newsObject(w, "a", -kHour)}}});
    w.delegate.events.clear();
    // The item came in as new, so this sets the value it already has.
    w.data->newsAtIndex(0)->setIsNew(true);
    EXPECT_TRUE(w.delegate.events.empty());
    w.data->newsAtIndex(0)->setIsNew(false);
    EXPECT_EQ(w.delegate.events, std::vector<std::string>{"changed"});
    // The flag goes into the dictionary, so the save that "changed" asks for carries the read
    // state.
    EXPECT_EQ(w.data->toDictionary()["news"].array()[0]["isNew"], Value(false));
}
