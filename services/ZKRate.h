#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class UserDefaults;
class ZKRate;

// The rate prompt's window: runs application-modally and returns once it has closed. Its rate
// button calls rightButtonSelector, its dismiss button leftButtonSelector; both then close it.
class ZKRatePromptPort {
  public:
    virtual ~ZKRatePromptPort() = default;
    virtual void runRatePrompt(ZKRate& rate) = 0;
};

// Asks now and then to rate the application. Callers only offer a chance at a "point"; the prompt
// decides from the standard defaults "FSD" (start of the waiting period), "WA" (asked this cycle),
// "WR" (rated), "AppVer", "rate points" and "rate point" whether it is due: first more than
// `daysUntilPrompt` days after the start, then every `remindPeriod` days, until the user rates;
// a new version starts over when `askForNewVersions`. Main thread.
class ZKRate {
  public:
    struct Environment {
        UserDefaults* defaults = nullptr; // required
        std::string appName;
        std::string appVersion;
        // A uniformly drawn 32-bit number; the point is drawn from it.
        std::function<std::uint32_t()> random;
        ZKRatePromptPort* prompt = nullptr;
    };

    // Starts the waiting period when none is running or the version is new.
    explicit ZKRate(Environment environment);

    // Shows the prompt when due at this point (returning after it closed): true. An offer while
    // the prompt is up answers false and writes nothing.
    bool offerToRateAtPoint(std::uint64_t point);
    // Records that the user rated and opens the store page; nothing without a store id.
    void openRatingsPageInAppStore();
    // "appstream://<store id>"; none without a plain store id.
    std::optional<std::string> ratingsURL() const;

    std::int64_t pointsCount() const;
    // Another count than the stored one is stored and a new point drawn.
    void setPointsCount(std::int64_t count);
    std::int64_t usedPoint();
    void generateUsedPoint();
    // The stored "AppVer" and this version are both set and differ.
    bool isNewVersion() const;

    // The window's buttons: dismiss, and rate (which opens the store page first).
    void leftButtonSelector();
    void rightButtonSelector();
    bool isPrompting() const { return prompting_; }

    // ---- Settings ------------------------------------------------------------------------------
    const std::string& appName() const { return appName_; }
    void setAppName(std::string name) { appName_ = std::move(name); }
    // The string table's "Love using %@?" with the app name
    std::string messageTitle() const;
    static const char* message() { return "Please take a moment to rate it.\nThank you for your support!"; }
    static const char* rateButtonLabel() { return "Rate"; }
    static const char* remindButtonLabel() { return "No, Thanks"; }
    std::uint64_t daysUntilPrompt() const { return daysUntilPrompt_; }
    void setDaysUntilPrompt(std::uint64_t days) { daysUntilPrompt_ = days; }
    std::uint64_t remindPeriod() const { return remindPeriod_; }
    void setRemindPeriod(std::uint64_t days) { remindPeriod_ = days; }
    bool askForNewVersions() const { return askForNewVersions_; }
    void setAskForNewVersions(bool ask) { askForNewVersions_ = ask; }
    bool forceAquaAppearance() const { return forceAquaAppearance_; }
    void setForceAquaAppearance(bool force) { forceAquaAppearance_ = force; }
    const std::string& appStoreID() const { return appStoreID_; }
    void setAppStoreID(std::string id) { appStoreID_ = std::move(id); }

  private:
    void startWaitingPeriod(double now);

    Environment environment_;
    UserDefaults& defaults_;
    std::string appName_;
    std::uint64_t daysUntilPrompt_ = 1;
    std::uint64_t remindPeriod_ = 9;
    bool askForNewVersions_ = false;
    bool forceAquaAppearance_ = true;
    std::string appStoreID_;
    bool prompting_ = false;
};
