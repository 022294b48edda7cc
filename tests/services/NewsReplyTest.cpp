/*
 * Checks how the body of a news reply becomes a Value, and which faults refuse it whole instead of
 * costing one field or element. parse() gives either a reply or an error in its own domain. Where
 * the content matters, the tests build ZKBaseNewsItem objects from the parsed "news" elements, so
 * they cover the parser and the item's reading of its result together. The size tests build their
 * bodies from the limits NewsReply declares, so most follow a change of those limits.
 */
#include "services/NewsReply.h"
#include "services/ZKBaseNewsItem.h"

#include "tests/services/NewsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A depth of 2 gives "[[]]", which is well-formed JSON, so a refusal can only come from the
// nesting. The object around it in the callers adds one more level.
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// "id|title|message|image|date|buttons" of each item, "; " between items.
std::string itemsString(const Value& reply) {
    // A "-" marks an absent image or date, while an empty text prints as nothing, so the two can
    // be told apart. Dates are parsed and formatted again, so a match with the feed's text proves
    // the round trip.
    std::string text;
    for (const Value& element : reply["news"].array()) {
        auto item = ZKBaseNewsItem::initWithDictionary(element);
        if (!text.empty()) text += "; ";
        text += item->newsID() + "|" + item->title() + "|" + item->message() + "|" +
                item->imageBase64().value_or("-") + "|" + (item->date() ? NewsDates::format(*item->date()) : "-") + "|";
        for (const ZKNewsAction& action : item->actions())
            text += "[" + action.title + ">" + action.urlString + "]";
    }
    return text;
}

} // namespace

// Several cases sit just past a limit: 32 brackets inside an object make 33 levels, kMaxBytes
// letters plus 9 bytes of wrapping exceed the size, and one id too many refuses the reply instead
// of being cut off.
TEST(NewsReplyTest, RefusesWholeRepliesThatAreNotWellFormedObjectsOfTheExpectedShape) {
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"not JSON", "<html>Service unavailable</html>"},
        {"empty", ""},
        {"truncated", R"j({"newsIDs": ["a"], "news": [{"newsId": "a")j"},
        {"array", R"j([{"newsId": "a"}])j"},
        {"bare value", "42"},
        {"bad UTF-8 in a string", "{\"news\": [{\"title\": \"\xC3\x28\"}]}"},
        {"bad UTF-8 outside strings", "{\"news\": []\xFF}"},
        {"lone surrogate escape", R"j({"news": [{"title": "\ud800"}]})j"},
        {"100,000 brackets", "{\"x\":" + nested(100000) + "}"},
        {"33 levels", "{\"x\":" + nested(32) + "}"},
        {"over 2 MiB", "{\"x\": \"" + std::string(NewsReply::kMaxBytes, 'a') + "\"}"},
        {"ts not an object", R"j({"ts": "2026-01-01 00:00:00"})j"},
        {"NOW() not text", R"j({"ts": {"NOW()": 17}})j"},
        {"newsIDs not a list", R"j({"newsIDs": "a"})j"},
        {"news not a list", R"j({"news": {"newsId": "a"}})j"},
        {"more ids than a list may be checked against",
         nlohmann::json{{"newsIDs", std::vector<std::string>(NewsReply::kMaxNewsIDs + 1, "a")}}.dump()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewsReply::Result result = NewsReply::parse(c.body);
        EXPECT_FALSE(result.reply);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain, NewsReply::kErrorDomain);
    }
}

TEST(NewsReplyTest, AcceptsThirtyTwoLevelsAndNullForTheListKeys) {
    // The object and 31 brackets make exactly 32 levels, the deepest accepted, next to the 33
    // refused above.
    EXPECT_TRUE(NewsReply::parse("{\"x\":" + nested(31) + "}").reply);
    NewsReply::Result result = NewsReply::parse(R"j({"ts": null, "newsIDs": null, "news": null, "other": [1]})j");
    ASSERT_TRUE(result.reply);
    // Null list keys and the unknown key "other" are all left out, which leaves an empty
    // dictionary and no error.
    EXPECT_EQ(*result.reply, Value(Value::Dictionary{}));
}

TEST(NewsReplyTest, SkipsElementsThatAreNotObjectsAndLeavesWronglyTypedFieldsOut) {
    NewsWorld world;
    const std::string date = world.at(0);
    const nlohmann::json reply = {
        {"ts", {{"NOW()", "2026-12-15 10:00:00"}}},
        {"newsIDs", {"a", 7, "b"}},
        {"news",
         {42, "text", nullptr,
          {{"newsId", "a"}, {"title", 12}, {"message", nullptr}, {"image", nullptr}, {"date", date},
           {"Buttons", "Open"}},
          {{"newsId", "b"}, {"title", "B"}, {"message", {"x"}}, {"date", "15.12.2026"},
           {"Buttons", {"x", {{"title", "Go"}, {"url", "https://x.example"}}, {{"title", 3}}}}},
          {{"newsId", "c"}, {"date", "2026-12-15 10:00:00 extra"}, {"badgeDueDate", 5}, {"isNew", "no"},
           {"Exceptions", {"com.other", 1}}}}}};
    NewsReply::Result result = NewsReply::parse(reply.dump());
    ASSERT_TRUE(result.reply);
    EXPECT_EQ((*result.reply)["ts"]["NOW()"], Value("2026-12-15 10:00:00"));
    EXPECT_EQ((*result.reply)["newsIDs"], Value(Value::Array{Value("a"), Value("b")}));
    // Item a has a null image, which reads as empty text, while b and c lack the key and show "-".
    // A button that is an object but has no usable field stays as "[>]"; the bare text "x" is
    // dropped. Trailing text after a date voids it.
    EXPECT_EQ(itemsString(*result.reply),
              "a||||" + date + "|; b|B||-|-|[Go>https://x.example][>]; c|||-|-|");
    // The three elements that are not objects are gone, so c is at index 2, not 5. Its "isNew" is
    // text and is left out, and an item without that field counts as new.
    auto c = ZKBaseNewsItem::initWithDictionary((*result.reply)["news"].array()[2]);
    EXPECT_TRUE(c->isNew());
    EXPECT_FALSE(c->badgeDueDate());
    EXPECT_EQ(c->exceptions(), std::vector<std::string>{"com.other"});
}

// A feed item of a few hundred thousand empty buttons would make as many widgets in its cell.
TEST(NewsReplyTest, AnItemKeepsOnlyItsFirstButtons) {
    // Empty objects count as buttons, so the eight kept are "Go" and seven blanks. At about 3
    // bytes each the list stays well under 2 MiB, so the size limit does not refuse it first.
    nlohmann::json buttons = nlohmann::json::array();
    for (int index = 0; index < 200000; ++index)
        buttons.push_back(index == 0 ? nlohmann::json{{"title", "Go"}, {"url", "https://x.example"}}
                                     : nlohmann::json::object());
    const nlohmann::json reply = {{"news", {{{"newsId", "a"}, {"Buttons", buttons}}}}};
    NewsReply::Result result = NewsReply::parse(reply.dump());
    ASSERT_TRUE(result.reply);
    auto item = ZKBaseNewsItem::initWithDictionary((*result.reply)["news"].array()[0]);
    ASSERT_EQ(item->actions().size(), 8u);
    EXPECT_EQ(item->actions()[0].urlString, "https://x.example");
}

// A 2 MiB reply of about 700,000 empty items kept them all, and a later reply of many ids checked each
// of them against every id on the main thread: over an hour without a timer, a window or the channel.
TEST(NewsReplyTest, OneReplyBringsOnlyItsFirstNewsEachWithItsFirstExceptions) {
    const std::string first =
        nlohmann::json{{"newsId", "first"}, {"Exceptions", std::vector<std::string>(200, "com.other")}}.dump();
    std::string body = "{\"newsIDs\": [\"first\"], \"news\": [" + first;
    // The last pass starts at most 11 bytes below the limit, adds 3, and the closing "]}" adds 2,
    // so the body ends at least 6 bytes under kMaxBytes and is not refused for its size.
    while (body.size() + 10 < NewsReply::kMaxBytes)
        body += ",{}";
    body += "]}";
    NewsReply::Result result = NewsReply::parse(body);
    ASSERT_TRUE(result.reply);
    const Value::Array& news = (*result.reply)["news"].array();
    // Surplus news is cut from the end and the reply still counts, unlike surplus ids, which
    // refuse it. The assertion also guards the indexing below.
    ASSERT_EQ(news.size(), NewsReply::kMaxNews);
    EXPECT_EQ(news[0]["newsId"], Value("first"));
    EXPECT_EQ(news[0]["Exceptions"].array().size(), NewsReply::kMaxExceptions);
}
