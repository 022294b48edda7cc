/*
 * Decides when to fetch news, keeps the badge state and passes news events to delegates, the
 * window and notifications. Its list exists only after configurate, and update checks and badge
 * updates do nothing before that. A server reply goes into the list, whose own events come back
 * through the newsCenterData methods at the end, where the cache is saved, delegates are told and
 * notifications are delivered. The standard defaults hold the check time, the count of skipped
 * checks and the badge report flag, while the optional suite holds the badge date already
 * dismissed.
 */
#include "services/ZKNewsCenter.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "services/ZKAnalitics.h"

#include <algorithm>

namespace {

constexpr const char* kLastUpdateKey = "LAST_UPDATE_KEY";
constexpr const char* kIgnoreLoadingKey = "IGNORE_LOADING_DATA_KEY";
constexpr const char* kBadgeShownKey = "_needShowBadge";
constexpr const char* kIgnoreBadgeDateKey = "IGNORE_BADGE_DATE_KEY";

ZKNewsCenter* sharedCenter = nullptr;

void track(const std::string& action, const std::string& label) {
    if (ZKAnalitics* analytics = ZKAnalitics::instance())
        analytics->sendEventWithCategory("NewsCenter", action, label, Value());
}

} // namespace

// The standard defaults must not be null, as they are dereferenced here, while the suite may be.
// Later initialisers read dependencies_ because the parameter has already been moved from.
ZKNewsCenter::ZKNewsCenter(Dependencies dependencies)
    : dependencies_(std::move(dependencies)), standard_(*dependencies_.standard),
      networkManager_(dependencies_.settings), storage_(dependencies_.cachePath) {
    // Loads the dismissed date before configurate works out the badge for the first time.
    refreshIgnoreBadgeDate();
}

ZKNewsCenter::~ZKNewsCenter() {
    // Destroying a center that has since been replaced leaves the new shared one in place.
    if (sharedCenter == this) sharedCenter = nullptr;
    if (data_) data_->setDelegate(nullptr);
}

ZKNewsCenter* ZKNewsCenter::instance() {
    return sharedCenter;
}

void ZKNewsCenter::setInstance(ZKNewsCenter* center) {
    // Only the pointer is kept; the caller still owns the center.
    sharedCenter = center;
}

void ZKNewsCenter::configurate(bool isProApp) {
    // Later calls change nothing, not even the isProApp setting.
    if (data_) return;
    data_ = std::make_unique<ZKNewsCenterData>(storage_.loadData().value_or(Value()), isProApp,
                                               dependencies_.bundleID, standard_, dependencies_.suite);
    // The badge is worked out from the cached news first, without waiting for the server. The
    // check that follows is an unforced one and so can be used up by the skip count.
    data_->setDelegate(this);
    updateNeedShowBadgeState();
    checkNewsUpdatesForce(false);
}

// ---- Update check --------------------------------------------------------------------------------

void ZKNewsCenter::checkNewsUpdates() {
    refreshIgnoreBadgeDate();
    if (data_) data_->refreshLastLoadedDate();
    checkNewsUpdatesForce(false);
}

bool ZKNewsCenter::needIgnoreLoadingData() {
    // Skips the first unforced checks and keeps the count across launches. With a limit of 3,
    // stored counts 0, 1 and 2 are skipped and raised to 3; the fourth check goes ahead, and the
    // count is not written again.
    const std::int64_t skipped = standard_.integerForKey(kIgnoreLoadingKey);
    if (skipped >= numberTimesForStartLoadingNews_) return false;
    standard_.setIntegerForKey(skipped + 1, kIgnoreLoadingKey);
    standard_.synchronize();
    return true;
}

void ZKNewsCenter::checkNewsUpdatesForce(bool force) {
    if (!data_) return;
    // The order of the test matters: a forced check never reaches the counter and so does not use
    // up a skip.
    if (!force && needIgnoreLoadingData()) return;
    // The interval holds for forced checks as well.
    if (std::optional<double> last = lastUpdateMoment(); last && Clock::isRecent(*last, kUpdateInterval)) return;
    // Stored before the request is sent, so a check that fails also has to wait out the interval.
    setLastUpdateMoment(Clock::now());
    if (force && isNewsCenterVisible_) tellDelegates([this](auto& d) { d.newsCenterDidBeginLoading(*this); });
    refreshIgnoreBadgeDate();
    networkManager_.checkUpdatesWithlastDate(
        data_->lastDate(), data_->bundleID(), data_->isProApp(),
        [this, alive = std::weak_ptr<bool>(alive_)](std::optional<Value> reply, std::optional<ZKError>) {
            if (alive.expired()) return;
            if (reply) {
                data_->addNewsData(*reply);
            } else {
                // No news was added on this path, so the list is asked to look at its badge dates
                // itself.
                data_->checkBadgeState();
                tellDelegates([this](auto& d) { d.newsCenterDidFailLoading(*this); });
            }
            updateNeedShowBadgeState();
        });
}

std::optional<double> ZKNewsCenter::lastUpdateMoment() const {
    const Value moment = standard_.objectForKey(kLastUpdateKey);
    // A stored value of another type counts as no earlier check, so the next one is not held back.
    if (!moment.isDate()) return std::nullopt;
    return moment.dateValue();
}

void ZKNewsCenter::setLastUpdateMoment(double moment) {
    standard_.setObjectForKey(Value::date(moment), kLastUpdateKey);
    standard_.synchronize();
}

// ---- Badge ---------------------------------------------------------------------------------------

void ZKNewsCenter::updateNeedShowBadgeState() {
    if (!data_) return;
    // While the window is open, the newest badge date is taken as dismissed first, so the
    // comparison below finds equal dates and hides the badge.
    if (isNewsCenterVisible_) setIgnoreBadgeDate(data_->latestBadgeDate());
    const std::optional<double> latest = data_->latestBadgeDate();
    // Without a badge date the current state stays and delegates are not told.
    if (!latest) return;
    // With 500 dismissed, a latest date of 500 hides the badge and 600 shows it. With nothing
    // dismissed, the badge shows for whatever date is latest.
    setNeedShowBadge(!ignoreBadgeDate_ || *latest > *ignoreBadgeDate_);
}

void ZKNewsCenter::setNeedShowBadge(bool show) {
    needShowBadge_ = show;
    // Delegates are told on each call, also when the state is the same as before.
    tellDelegates([this, show](auto& d) { d.newsCenterDidChangeNeedShowBadgeState(*this, show); });
    // The stored flag limits the report to one for each period of showing: show, show, hide, show
    // gives two. Being stored, it also holds over a restart.
    const bool reported = standard_.boolForKey(kBadgeShownKey);
    if (show && !reported) {
        standard_.setBoolForKey(true, kBadgeShownKey);
        standard_.synchronize();
        track("Badge", "Showed");
    } else if (!show) {
        standard_.setBoolForKey(false, kBadgeShownKey);
        standard_.synchronize();
    }
}

void ZKNewsCenter::setIgnoreBadgeDate(std::optional<double> date) {
    ignoreBadgeDate_ = date;
    // A missing date clears only the value in memory; the suite keeps its last one.
    if (!date || !dependencies_.suite) return;
    dependencies_.suite->setObjectForKey(Value::date(*date), kIgnoreBadgeDateKey);
    dependencies_.suite->synchronize();
}

void ZKNewsCenter::refreshIgnoreBadgeDate() {
    if (!dependencies_.suite) return;
    dependencies_.suite->synchronize();
    const Value date = dependencies_.suite->objectForKey(kIgnoreBadgeDateKey);
    // A missing or mistyped entry leaves the date in memory alone.
    if (date.isDate()) ignoreBadgeDate_ = date.dateValue();
}

// ---- Delegates and window ------------------------------------------------------------------------

void ZKNewsCenter::addDelegate(ZKNewsCenterDelegate* delegate) {
    // Adding a delegate twice has no effect, so it is called once for each event. The pointers are
    // not owned, so a delegate must be removed before it is destroyed.
    if (std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end())
        delegates_.push_back(delegate);
}

void ZKNewsCenter::removeDelegate(ZKNewsCenterDelegate* delegate) {
    std::erase(delegates_, delegate);
}

// A snapshot, so delegates may add or remove delegates; one removed meanwhile is not called.
template <class Call> void ZKNewsCenter::tellDelegates(Call call) {
    const std::vector<ZKNewsCenterDelegate*> snapshot = delegates_;
    for (ZKNewsCenterDelegate* delegate : snapshot)
        if (std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end()) call(*delegate);
}

std::optional<NewsAppearance> ZKNewsCenter::currentAppearance() {
    if (forceAquaAppearance_) return NewsAppearance::Light;
    // The first delegate that responds settles it, in the order they were added, even if its
    // answer is none.
    for (ZKNewsCenterDelegate* delegate : delegates_)
        if (delegate->respondsToNewsCenterAppeerance())
            return delegate->newsCenterAppeerance(*this);
    return std::nullopt;
}

bool ZKNewsCenter::openNewsWindowFrom(const std::string& source) {
    // Visibility is not set here but through setIsNewsCenterVisible. True means that no window was
    // showing, even if there is no window object to open.
    if (isNewsCenterVisible_) return false;
    tellDelegates([&source](auto& d) { d.willOpenNewsWindowFrom(source); });
    track("Opened", source);
    if (dependencies_.window) dependencies_.window->openNewsWindow(*this, currentAppearance());
    return true;
}

bool ZKNewsCenter::tryOpenNewsCenterWithNotification(const std::string& identifier) {
    // Only the prefix is tested, which "NEWS::42" from notificationIdentifierForNewsItem has. True
    // means the notification was a news one, even when the window was already open.
    if (identifier.rfind("NEWS", 0) != 0) return false;
    openNewsWindowFrom("Push");
    return true;
}

std::string ZKNewsCenter::notificationIdentifierForNewsItem(const ZKBaseNewsItem& item) {
    return "NEWS::" + item.newsID();
}

void ZKNewsCenter::setIsNewsCenterVisible(bool visible) {
    // Set before the badge update, which reads it to dismiss the current date.
    isNewsCenterVisible_ = visible;
    updateNeedShowBadgeState();
    // Opening an empty list bypasses the skip count, though not the update interval.
    if (visible && numberOfNews() == 0) checkNewsUpdatesForce(true);
}

bool ZKNewsCenter::markAsReadNewsAtIndex(std::size_t index) {
    // Needs configurate to have run and an index within the list.
    const auto& item = data_->newsAtIndex(index);
    // Returning early keeps the item's delegate from being told again about an item already read.
    if (!item->isNew()) return false;
    item->setIsNew(false);
    return true;
}

// ---- The news list's delegate --------------------------------------------------------------------

void ZKNewsCenter::newsCenterDataWasChanged(ZKNewsCenterData& data) {
    // Each change writes the whole list to the cache, not just the item that changed.
    storage_.saveData(data.toDictionary());
}

void ZKNewsCenter::newsCenterDataDidUpdate(ZKNewsCenterData&) {
    tellDelegates([this](auto& d) { d.newsCenterDidLoadData(*this); });
}

void ZKNewsCenter::newsCenterDataShowPushNotificationWithNews(ZKNewsCenterData&, const ZKBaseNewsItem& item) {
    // No notification is sent while the news window is visible.
    if (isNewsCenterVisible_ || !dependencies_.notifications) return;
    dependencies_.notifications->deliverNotification(notificationIdentifierForNewsItem(item), item.title(),
                                                     item.message());
    track("Push", "Showed");
}

void ZKNewsCenter::newsCenterDataBadgeDueWasChanged(ZKNewsCenterData&) {
    updateNeedShowBadgeState();
}
