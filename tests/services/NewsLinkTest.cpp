/*
 * Checks which addresses a news button may open, and in what form. Each case puts an address into
 * a dictionary shaped like a feed item, builds the item, presses a button by index and reads what
 * the fake opener recorded. The opener is never passed to the item, so it has to exist before
 * doAction() runs.
 */
#include "services/NewsLink.h"
#include "services/ZKBaseNewsItem.h"

#include "tests/support/FakeWorkspace.h"

#include <gtest/gtest.h>

TEST(NewsLinkTest, OpensOnlyHttpsAddressesWithAHostThroughTheOpener) {
    const struct {
        std::string url;
        const char* opened; // nullptr: nothing opens
    } cases[] = {
        {"https://x.example/offer?a=1", "https://x.example/offer?a=1"},
        {"HTTPS://x.example", "https://x.example"},
        {"HttpS://user@x.example:8443/p", "https://user@x.example:8443/p"},
        {"www.x.example", "https://www.x.example"},
        {"x.example/path", "https://x.example/path"},
        {"https://[::1]/", "https://[::1]/"},
        {"http://x.example", nullptr},
        {"HTTP://x.example", nullptr},
        {"javascript:alert(1)", nullptr},
        {"JavaScript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"data:text/html,<script>alert(1)</script>", nullptr},
        {"ftp://x.example", nullptr},
        {"https://", nullptr},
        {"https:///path", nullptr},
        {"https://user@/path", nullptr},
        {"https:x.example", nullptr},
        {"https://x.example\n.evil", nullptr},
        {"https://x.example/ a", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        FakeUrlOpener opener;
        Value::Dictionary button;
        button["title"] = "Open";
        button["url"] = c.url;
        Value::Dictionary news;
        news["Buttons"] = Value::Array{Value(button)};
        auto item = ZKBaseNewsItem::initWithDictionary(Value(news));
        EXPECT_EQ(item->doAction(0), c.opened != nullptr);
        EXPECT_EQ(opener.opened, c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
    }
}

// With one button, index 0 exists but has no url and index 1 is past the end; both return false.
TEST(NewsLinkTest, AButtonPastTheEndOrWithoutAnAddressOpensNothing) {
    FakeUrlOpener opener;
    Value::Dictionary button;
    button["title"] = "No address";
    Value::Dictionary news;
    news["Buttons"] = Value::Array{Value(button)};
    auto item = ZKBaseNewsItem::initWithDictionary(Value(news));
    EXPECT_FALSE(item->doAction(0));
    EXPECT_FALSE(item->doAction(1));
    EXPECT_TRUE(opener.opened.empty());
}
