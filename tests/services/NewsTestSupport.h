#pragma once

#include "platform/foundation/UserDefaults.h"
#include "services/NewsDates.h"
#include "services/NewsReply.h"
#include "services/ZKNewsCenterData.h"

#include "tests/support/FakeScheduler.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/support/TemporaryFolder.h"

#include <nlohmann/json.hpp>
#include <string>

// Virtual time in a pinned zone, a private home and the two defaults domains of the news code.
struct NewsWorld {
    TemporaryHome home;
    PinnedCalendar calendar{"Europe/Berlin"};
    FakeScheduler scheduler;
    UserDefaults standard{home.path() + "/standard.plist"};
    UserDefaults suite{home.path() + "/suite.plist"};

    // The service's date text `offset` seconds from now.
    std::string at(double offset) const { return NewsDates::format(scheduler.now() + offset); }
};

// A news object of the reply form with an id, a date `dateOffset` seconds from now and more fields.
inline nlohmann::json newsObject(const NewsWorld& world, const std::string& id, double dateOffset,
                                 nlohmann::json more = nlohmann::json::object()) {
    nlohmann::json object = {{"newsId", id}, {"title", "T" + id}, {"message", "M" + id}, {"date", world.at(dateOffset)}};
    object.update(more);
    return object;
}

// The reply dictionary NewsReply makes of the JSON (which the test means to be accepted).
inline Value replyValue(const nlohmann::json& reply) {
    return NewsReply::parse(reply.dump()).reply.value_or(Value());
}

// "id*" for an unread item, "id" for a read one, in list order, separated by spaces.
inline std::string listString(const ZKNewsCenterData& data) {
    std::string text;
    for (std::size_t index = 0; index < data.numberOfNews(); ++index) {
        const auto& item = data.newsAtIndex(index);
        if (!text.empty()) text += ' ';
        text += item->newsID() + (item->isNew() ? "*" : "");
    }
    return text;
}

// Records the news list's messages as "changed", "update", "push:<id>", "badge".
struct RecordingNewsDataDelegate : ZKNewsCenterDataDelegate {
    std::vector<std::string> events;
    void newsCenterDataWasChanged(ZKNewsCenterData&) override { events.push_back("changed"); }
    void newsCenterDataDidUpdate(ZKNewsCenterData&) override { events.push_back("update"); }
    void newsCenterDataShowPushNotificationWithNews(ZKNewsCenterData&, const ZKBaseNewsItem& item) override {
        events.push_back("push:" + item.newsID());
    }
    void newsCenterDataBadgeDueWasChanged(ZKNewsCenterData&) override { events.push_back("badge"); }
};
