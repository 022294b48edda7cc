#pragma once

#include "services/ZKBaseNewsItem.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UserDefaults;
class ZKNewsCenterData;

// What the news list tells its owner, the news centre.
class ZKNewsCenterDataDelegate {
  public:
    virtual ~ZKNewsCenterDataDelegate() = default;
    // The content the cache file holds changed.
    virtual void newsCenterDataWasChanged(ZKNewsCenterData& data) = 0;
    // A reply (or the cache) has been merged.
    virtual void newsCenterDataDidUpdate(ZKNewsCenterData& data) = 0;
    // Show one system notification for this item.
    virtual void newsCenterDataShowPushNotificationWithNews(ZKNewsCenterData& data, const ZKBaseNewsItem& item) = 0;
    // `latestBadgeDate` changed.
    virtual void newsCenterDataBadgeDueWasChanged(ZKNewsCenterData& data) = 0;
};

// The news list: the cached items and every reply of the news service merged into one list, newest
// publication date first (items without a date last). Replies drop cached items they no longer list;
// duplicates of an id are not merged. The list derives three dates: `latestBadgeDate` (the newest
// date among items whose badge is due; never cleared; standard key "NEED_SHOW_BADGE_KEY"),
// `lastLoadedDate` (the newest date of the last reply that brought items; suite key
// "lastLoadedDate") and `lastDate` (the server's last "NOW()" text). Main thread.
class ZKNewsCenterData : public ZKBaseNewsItemDeledate {
  public:
    static constexpr std::size_t maxNumberOfNewsForSave = 30;

    // `standard` holds the badge date; `suite` (the news centre's shared suite, null when it cannot
    // be opened) the last loaded date. `localData` is the cache content, or none; it is merged
    // without telling anyone (the delegate is set after creation).
    ZKNewsCenterData(const Value& localData, bool isProApp, std::string bundleID, UserDefaults& standard,
                     UserDefaults* suite);
    ~ZKNewsCenterData() override;
    ZKNewsCenterData(const ZKNewsCenterData&) = delete;
    ZKNewsCenterData& operator=(const ZKNewsCenterData&) = delete;

    // Non-owning; cleared by the owner before it goes.
    void setDelegate(ZKNewsCenterDataDelegate* delegate) { delegate_ = delegate; }

    // Merges a reply dictionary (NewsReply's form); none does nothing.
    void addNewsData(const Value& reply);
    // Recomputes `latestBadgeDate`; tells the delegate when it changed.
    void checkBadgeState();
    // The cache content: "ts" when `lastDate` is known, "news" with at most 30 items when any.
    Value toDictionary() const;

    std::size_t numberOfNews() const { return news_.size(); }
    // `index` below the count.
    const std::shared_ptr<ZKBaseNewsItem>& newsAtIndex(std::size_t index) const { return news_.at(index); }
    std::shared_ptr<ZKBaseNewsItem> newsByID(const std::string& newsID) const;
    void newsItemWasReaded(ZKBaseNewsItem& item) override;
    // Re-reads "lastLoadedDate" from the suite; a value that is not a date is ignored.
    void refreshLastLoadedDate();

    bool isProApp() const { return isProApp_; }
    const std::string& bundleID() const { return bundleID_; }
    const std::optional<std::string>& lastDate() const { return lastDate_; }
    std::optional<double> latestBadgeDate() const { return latestBadgeDate_; }
    std::optional<double> lastLoadedDate() const { return lastLoadedDate_; }

  private:
    void merge(const Value& dictionary, bool fromReply);
    void dropItemsNotListedIn(const Value& newsIDs);
    std::shared_ptr<ZKBaseNewsItem> pushItemAmong(const std::vector<std::shared_ptr<ZKBaseNewsItem>>& items) const;
    void updateLastLoadedDate(const std::vector<std::shared_ptr<ZKBaseNewsItem>>& items);

    bool isProApp_;
    std::string bundleID_;
    UserDefaults& standard_;
    UserDefaults* suite_;
    ZKNewsCenterDataDelegate* delegate_ = nullptr;
    std::optional<std::string> lastDate_;
    std::optional<double> latestBadgeDate_;
    std::vector<std::shared_ptr<ZKBaseNewsItem>> news_;
    std::optional<double> lastLoadedDate_;
};
