/*
 * Decides when a rating request is due and keeps the dates, flags and drawn point in the user
 * defaults, so they outlast a run. An offer passes gates in turn: the drawn point, the rated flag,
 * the version, the waiting period and the network. Then the modal prompt runs, and its buttons
 * call back into this object before the offer records a new start and the asked flag.
 */
#include "services/ZKRate.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Workspace.h"
#include "services/ZKAnalitics.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kStartKey = "FSD";
constexpr const char* kRatedKey = "WR";
constexpr const char* kAskedKey = "WA";
constexpr const char* kVersionKey = "AppVer";
constexpr const char* kPointsKey = "rate points";
constexpr const char* kPointKey = "rate point";
constexpr double kDay = 86400;

void track(const std::string& action, std::int64_t point) {
    if (ZKAnalitics* analytics = ZKAnalitics::instance())
        analytics->sendEventWithCategory("rate_us", action, "point: " + std::to_string(point), Value());
}

} // namespace

// environment_ is declared first, so the other two members are initialised from it and not from
// the parameter it was moved out of.
ZKRate::ZKRate(Environment environment)
    : environment_(std::move(environment)), defaults_(*environment_.defaults), appName_(environment_.appName) {
    if (defaults_.doubleForKey(kStartKey) == 0 || isNewVersion()) startWaitingPeriod(Clock::now());
}

void ZKRate::startWaitingPeriod(double now) {
    defaults_.setDoubleForKey(now, kStartKey);
    defaults_.synchronize();
}

std::string ZKRate::messageTitle() const {
    std::string title = Bundle::main().localizedString("Love using %@?");
    if (const auto at = title.find("%@"); at != std::string::npos)
        title.replace(at, 2, appName_.empty() ? environment_.appName : appName_);
    return title;
}

// With no stored version, as on a first run, the answer is false. The constructor leaves the
// stored one alone; an offer updates it.
bool ZKRate::isNewVersion() const {
    const std::string stored = defaults_.stringForKey(kVersionKey).value_or("");
    return !stored.empty() && !environment_.appVersion.empty() && stored != environment_.appVersion;
}

std::int64_t ZKRate::pointsCount() const {
    return defaults_.objectForKey(kPointsKey).isNone() ? 1 : defaults_.integerForKey(kPointsKey);
}

void ZKRate::setPointsCount(std::int64_t count) {
    // On fresh defaults the count reads as 1, so setting 1 stores nothing. Any other count must be
    // stored before the draw, because generateUsedPoint reads it back.
    if (count == pointsCount()) return;
    defaults_.setIntegerForKey(count, kPointsKey);
    defaults_.synchronize();
    generateUsedPoint();
}

void ZKRate::generateUsedPoint() {
    const double r = double(environment_.random()) / 4294967296.0;
    const double count = double(pointsCount());
    // r is at least 0 and below 1. With a count of 4, r = 0.5 gives point 2, and r = 0.9 gives
    // 3.6, lowered to 3. A count of 1 or less gives 0.
    const double point = std::clamp(count * r, 0.0, std::max(0.0, count - 1));
    defaults_.setIntegerForKey(std::int64_t(point), kPointKey);
    defaults_.synchronize();
}

std::int64_t ZKRate::usedPoint() {
    if (defaults_.objectForKey(kPointKey).isNone()) generateUsedPoint();
    return defaults_.integerForKey(kPointKey);
}

bool ZKRate::offerToRateAtPoint(std::uint64_t point) {
    if (prompting_ || std::int64_t(point) != usedPoint()) return false;
    const bool rated = defaults_.boolForKey(kRatedKey);
    const bool asked = defaults_.boolForKey(kAskedKey);
    // Taken before the batch, which stores the running version and so makes isNewVersion answer
    // false from then on.
    const bool newVersion = isNewVersion();
    if (rated && (!askForNewVersions_ || !newVersion)) return false;

    // Asked at the end of every work interval: one save for the three.
    defaults_.performBatch([&] {
        defaults_.setBoolForKey(newVersion ? false : asked, kAskedKey);
        defaults_.setBoolForKey(false, kRatedKey);
        defaults_.setObjectForKey(Value(environment_.appVersion), kVersionKey);
    });

    const double now = Clock::now();
    const double start = defaults_.doubleForKey(kStartKey);
    // A start after now was taken while the clock ran ahead: waiting for it could take years.
    if (start == 0 || newVersion || start > now) {
        startWaitingPeriod(now);
        return false;
    }
    if (!internetAvailable()) return false;
    const double elapsed = now - start;
    const bool askedNow = defaults_.boolForKey(kAskedKey);
    // With the initial 1 and 9 days, the first request needs more than 86400 seconds; once asked,
    // the next needs more than 777600.
    const bool due = elapsed > double(remindPeriod_ * std::uint64_t(kDay)) ||
                     (elapsed > double(daysUntilPrompt_ * std::uint64_t(kDay)) && !askedNow);
    if (!due) return false;

    prompting_ = true;
    if (environment_.prompt) environment_.prompt->runRatePrompt(*this);
    prompting_ = false;
    track("ask_to_rate", usedPoint());
    // `now` was read before the prompt opened, so the time it stayed up counts towards the next
    // wait. The rated flag is left out because the rate button may just have set it.
    defaults_.performBatch([&] {
        defaults_.setDoubleForKey(now, kStartKey);
        defaults_.setBoolForKey(true, kAskedKey);
    });
    return true;
}

std::optional<std::string> ZKRate::ratingsURL() const {
    const bool plain = !appStoreID_.empty() && std::all_of(appStoreID_.begin(), appStoreID_.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
    if (!plain) return std::nullopt;
    return "appstream://" + appStoreID_;
}

void ZKRate::openRatingsPageInAppStore() {
    const std::optional<std::string> url = ratingsURL();
    if (!url) return;
    defaults_.setBoolForKey(true, kRatedKey);
    defaults_.synchronize();
    openUrl(*url);
}

void ZKRate::leftButtonSelector() {
    track("remind later", usedPoint());
}

void ZKRate::rightButtonSelector() {
    openRatingsPageInAppStore();
    track("rated", usedPoint());
}
