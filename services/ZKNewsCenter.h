#pragma once

#include "services/ZKNewsCenterData.h"
#include "services/ZKNewsCenterNetwokManager.h"
#include "services/ZKNewsCenterPorts.h"
#include "services/ZKNewsCenterStorage.h"
#include "util/ArrayHelpers.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UserDefaults;

// The news centre: owns the news list, decides when the news service is asked (a start-up skip and
// a 12-hour gate, both kept in the standard defaults), keeps the cache, shows the unread badge and
// the one notification per reply, and opens the "News & Offers" window. Main thread; the request
// and the cache write run on their own queues and come back through the main scheduler.
//
// Keys: standard "LAST_UPDATE_KEY", "IGNORE_LOADING_DATA_KEY", "_needShowBadge" (and the list's
// "NEED_SHOW_BADGE_KEY"); suite kSuiteName "IGNORE_BADGE_DATE_KEY" (and the list's "lastLoadedDate").
class ZKNewsCenter : public ZKNewsCenterDataDelegate {
  public:
    inline static const char* const kSuiteName = "7HJ2P9QL3C.group.morvask.newscenter";
    static constexpr double kUpdateInterval = 43200;

    struct Dependencies {
        ZKServicesSettings settings;
        std::string cachePath = ZKNewsCenterStorage::pathToData();
        std::string bundleID;
        UserDefaults* standard = nullptr; // required
        UserDefaults* suite = nullptr;    // null: the shared suite cannot be opened
        ZKNewsWindowPort* window = nullptr;
        ZKNewsNotificationPort* notifications = nullptr;
    };

    explicit ZKNewsCenter(Dependencies dependencies);
    ~ZKNewsCenter() override;
    ZKNewsCenter(const ZKNewsCenter&) = delete;
    ZKNewsCenter& operator=(const ZKNewsCenter&) = delete;

    // The application's news centre, registered at start-up; null until then.
    static ZKNewsCenter* instance();
    static void setInstance(ZKNewsCenter* center);

    // ---- Set-up ----------------------------------------------------------------------------------
    void setForceAquaAppearance(bool force) { forceAquaAppearance_ = force; }
    bool forceAquaAppearance() const { return forceAquaAppearance_; }
    void setNumberTimesForStartLoadingNews(std::int64_t count) { numberTimesForStartLoadingNews_ = count; }
    std::int64_t numberTimesForStartLoadingNews() const { return numberTimesForStartLoadingNews_; }
    // Once: loads the cache, makes the news list, sets the badge and runs the unforced check.
    void configurate(bool isProApp);
    const ZKNewsCenterData* data() const { return data_.get(); }

    // ---- Update check ----------------------------------------------------------------------------
    // Re-reads the shared dates, then the unforced check.
    void checkNewsUpdates();
    // Unforced checks skip the first `numberTimesForStartLoadingNews` of an installation; every
    // check waits 12 hours after the last request was started (also a failed one).
    void checkNewsUpdatesForce(bool force);
    std::optional<double> lastUpdateMoment() const;
    void setLastUpdateMoment(double moment);
    // Finishes the cache saves asked for so far.
    void waitForSaves() { storage_.waitForSaves(); }

    // ---- Badge, delegates, window ----------------------------------------------------------------
    bool needShowBadge() const { return needShowBadge_; }
    void addDelegate(ZKNewsCenterDelegate* delegate);
    void removeDelegate(ZKNewsCenterDelegate* delegate);
    // Opens the window unless it is open: false then, and nothing is sent.
    bool openNewsWindowFrom(const std::string& source);
    // A notification identifier beginning with "NEWS" opens the window from "Push" (true).
    bool tryOpenNewsCenterWithNotification(const std::string& identifier);
    // "NEWS::" + the item's id.
    static std::string notificationIdentifierForNewsItem(const ZKBaseNewsItem& item);
    std::optional<NewsAppearance> currentAppearance();

    // ---- For the window --------------------------------------------------------------------------
    bool isNewsCenterVisible() const { return isNewsCenterVisible_; }
    void setIsNewsCenterVisible(bool visible);
    std::size_t numberOfNews() const { return data_ ? data_->numberOfNews() : 0; }
    std::shared_ptr<ZKBaseNewsItem> newsAtIndex(std::size_t index) const { return data_->newsAtIndex(index); }
    // Marks an unread item read (which saves the cache): true; false when it was read already.
    bool markAsReadNewsAtIndex(std::size_t index);

    // ---- The news list's delegate ------------------------------------------------------------------
    void newsCenterDataWasChanged(ZKNewsCenterData& data) override;
    void newsCenterDataDidUpdate(ZKNewsCenterData& data) override;
    void newsCenterDataShowPushNotificationWithNews(ZKNewsCenterData& data, const ZKBaseNewsItem& item) override;
    void newsCenterDataBadgeDueWasChanged(ZKNewsCenterData& data) override;

  private:
    bool needIgnoreLoadingData();
    void updateNeedShowBadgeState();
    void setNeedShowBadge(bool show);
    void setIgnoreBadgeDate(std::optional<double> date);
    void refreshIgnoreBadgeDate();
    template <class Call> void tellDelegates(Call call);

    Dependencies dependencies_;
    UserDefaults& standard_;
    bool forceAquaAppearance_ = true;
    bool needShowBadge_ = false;
    bool isNewsCenterVisible_ = false;
    std::int64_t numberTimesForStartLoadingNews_ = 0;
    ZKNewsCenterNetwokManager networkManager_;
    ZKNewsCenterStorage storage_;
    std::unique_ptr<ZKNewsCenterData> data_;
    std::optional<double> ignoreBadgeDate_;
    std::vector<ZKNewsCenterDelegate*> delegates_ = mutableArrayUsingWeakReferences<ZKNewsCenterDelegate>();
    // Replies that arrive after the centre went are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
