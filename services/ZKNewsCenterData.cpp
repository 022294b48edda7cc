/*
 * Keeps the cached news and the replies of the news service as one sorted list and works out from
 * it which item earns a notification and which date drives the badge. The constructor and
 * addNewsData both feed merge, which notes the server's time, drops unlisted items, adds and sorts
 * the new ones and then reports to the delegate. Merging the cache neither asks for a notification
 * nor stores a last loaded date. The server's time is saved in the dictionary that toDictionary
 * builds and merge reads back; the other dates go to user defaults.
 */
#include "services/ZKNewsCenterData.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "services/NewsReply.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace {

constexpr const char* kBadgeKey = "NEED_SHOW_BADGE_KEY";
constexpr const char* kLastLoadedKey = "lastLoadedDate";

std::optional<double> dateForKey(const UserDefaults& defaults, const char* key) {
    const Value value = defaults.objectForKey(key);
    if (!value.isDate()) return std::nullopt;
    return value.dateValue();
}

void storeDate(UserDefaults& defaults, const char* key, double date) {
    defaults.setObjectForKey(Value::date(date), key);
    defaults.synchronize();
}

// The newest `date` among the items that pass; dateless items never count, and only a strictly
// later date replaces, so the first of equal dates stays.
template <class Pass>
std::shared_ptr<ZKBaseNewsItem> newestWhere(const std::vector<std::shared_ptr<ZKBaseNewsItem>>& items, Pass pass) {
    std::shared_ptr<ZKBaseNewsItem> newest;
    for (const auto& item : items)
        if (item->date() && pass(*item) && (!newest || *item->date() > *newest->date())) newest = item;
    return newest;
}

} // namespace

ZKNewsCenterData::ZKNewsCenterData(const Value& localData, bool isProApp, std::string bundleID,
                                   UserDefaults& standard, UserDefaults* suite)
    : isProApp_(isProApp), bundleID_(std::move(bundleID)), standard_(standard), suite_(suite) {
    // Read before merge, whose badge check compares with this date: a cached badge date that is
    // already stored is then not written again.
    latestBadgeDate_ = dateForKey(standard_, kBadgeKey);
    refreshLastLoadedDate();
    merge(localData, false);
}

// Items are shared and may outlive the list through a pointer from newsByID, so their pointer back
// to it is cleared here.
ZKNewsCenterData::~ZKNewsCenterData() {
    for (const auto& item : news_)
        item->setDelegate(nullptr);
}

void ZKNewsCenterData::refreshLastLoadedDate() {
    if (!suite_) return;
    if (std::optional<double> date = dateForKey(*suite_, kLastLoadedKey)) lastLoadedDate_ = date;
}

void ZKNewsCenterData::addNewsData(const Value& reply) {
    merge(reply, true);
}

void ZKNewsCenterData::merge(const Value& dictionary, bool fromReply) {
    if (!dictionary.isDictionary()) return;
    // A cache written before replies were capped may hold a longer time: sent back, it would keep
    // every reply away.
    const Value& now = dictionary["ts"]["NOW()"];
    if (now.isText() && now.text().size() <= NewsReply::kMaxStampBytes) lastDate_ = now.text();
    // The cache carries no "newsIDs" (toDictionary writes none), but the list is still empty when
    // it is merged, so nothing is dropped. Later on, an empty "newsIDs" drops every item.
    if (!news_.empty()) dropItemsNotListedIn(dictionary["newsIDs"]);

    const Value::Array& elements = dictionary["news"].array();
    if (elements.empty()) {
        checkBadgeState();
        if (delegate_) delegate_->newsCenterDataDidUpdate(*this);
        return;
    }
    std::vector<std::shared_ptr<ZKBaseNewsItem>> added;
    for (const Value& element : elements) {
        auto item = ZKBaseNewsItem::initWithDictionary(element);
        const auto& exceptions = item->exceptions();
        if (fromReply && std::find(exceptions.begin(), exceptions.end(), bundleID_) != exceptions.end()) continue;
        item->setDelegate(this);
        added.push_back(std::move(item));
    }
    news_.insert(news_.end(), added.begin(), added.end());
    // Stable, so items with equal dates, or with none, keep their order, and those already listed
    // stay ahead of the new ones.
    std::stable_sort(news_.begin(), news_.end(), [](const auto& a, const auto& b) {
        if (!a->date() || !b->date()) return a->date().has_value() && !b->date().has_value();
        return *a->date() > *b->date();
    });
    if (fromReply) {
        // Must come before updateLastLoadedDate: with a last loaded date of 100 and new items
        // dated 90, 120 and 150, all with a push still due, 150 is chosen; once the date had moved
        // to 150, none would be later.
        if (auto push = pushItemAmong(added); push && delegate_)
            delegate_->newsCenterDataShowPushNotificationWithNews(*this, *push);
        updateLastLoadedDate(added);
    }
    checkBadgeState();
    if (!added.empty() && delegate_) delegate_->newsCenterDataWasChanged(*this);
    if (delegate_) delegate_->newsCenterDataDidUpdate(*this);
}

void ZKNewsCenterData::dropItemsNotListedIn(const Value& newsIDs) {
    std::unordered_set<std::string_view> listed;
    for (const Value& newsID : newsIDs.array())
        if (newsID.isText()) listed.insert(newsID.text());
    std::erase_if(news_, [&](const std::shared_ptr<ZKBaseNewsItem>& item) {
        const bool current = listed.contains(item->newsID());
        if (!current) item->setDelegate(nullptr);
        return !current;
    });
}

std::shared_ptr<ZKBaseNewsItem>
ZKNewsCenterData::pushItemAmong(const std::vector<std::shared_ptr<ZKBaseNewsItem>>& items) const {
    const double now = Clock::now();
    // newestWhere checks that an item has a date before it calls this, so `*item.date()` holds a
    // value here. Without a last loaded date, a push that is still due is enough.
    return newestWhere(items, [&](const ZKBaseNewsItem& item) {
        return item.pushDueDate() && *item.pushDueDate() > now &&
               (!lastLoadedDate_ || *item.date() > *lastLoadedDate_);
    });
}

void ZKNewsCenterData::updateLastLoadedDate(const std::vector<std::shared_ptr<ZKBaseNewsItem>>& items) {
    auto newest = newestWhere(items, [](const ZKBaseNewsItem&) { return true; });
    if (!newest) return;
    lastLoadedDate_ = newest->date();
    if (suite_) storeDate(*suite_, kLastLoadedKey, *lastLoadedDate_);
}

void ZKNewsCenterData::checkBadgeState() {
    const double now = Clock::now();
    auto newest = newestWhere(news_, [&](const ZKBaseNewsItem& item) {
        return item.badgeDueDate() && *item.badgeDueDate() > now;
    });
    // With no badge due the old date stays. An equal date ends here too, so the delegate hears
    // only of a real change.
    if (!newest || latestBadgeDate_ == newest->date()) return;
    latestBadgeDate_ = newest->date();
    storeDate(standard_, kBadgeKey, *latestBadgeDate_);
    if (delegate_) delegate_->newsCenterDataBadgeDueWasChanged(*this);
}

Value ZKNewsCenterData::toDictionary() const {
    Value::Dictionary dictionary;
    if (lastDate_) {
        Value::Dictionary stamp;
        stamp["NOW()"] = *lastDate_;
        dictionary["ts"] = std::move(stamp);
    }
    if (!news_.empty()) {
        Value::Array items;
        // The list is sorted newest first, so the cut drops the oldest and the dateless: of 35
        // items, those at 0 to 29 are saved.
        for (std::size_t index = 0; index < news_.size() && index < maxNumberOfNewsForSave; ++index)
            items.push_back(news_[index]->toDictionary());
        dictionary["news"] = std::move(items);
    }
    return dictionary;
}

std::shared_ptr<ZKBaseNewsItem> ZKNewsCenterData::newsByID(const std::string& newsID) const {
    // Ids may repeat; the sort order makes the newest of the duplicates the one found.
    for (const auto& item : news_)
        if (item->newsID() == newsID) return item;
    return nullptr;
}

void ZKNewsCenterData::newsItemWasReaded(ZKBaseNewsItem&) {
    if (delegate_) delegate_->newsCenterDataWasChanged(*this);
}
