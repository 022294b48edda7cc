#pragma once

#include "platform/foundation/AudioOutput.h"
#include "platform/foundation/DesktopNotifier.h"
#include "platform/foundation/RunningApplications.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/UserDefaults.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BrowserBridge;

// Keeps the listed applications and websites away while blocking is on; the shell switches it on
// for a running work interval. Applications are hidden (never quit) when blocking starts and 100 ms
// after any application comes to the front, with a notice when the hidden one was the active one.
// Websites: a pass on a background queue at once and then every 2 s publishes the non-empty
// entries to the browsers (BrowserBridge), where our extension sends a tab to its blocked page when
// the page's host is an entry's host or lies under it, in any case (never by the rest of the
// address, which a page could use to learn the list); when blocking stops, or a pass has nothing
// to block, it publishes an empty list. A browser seen running in two passes in a row without our
// host gets the alert that asks the user to add the extension (once per browser per run, unless
// suppressed for good).
//
// The lists and four switches live in the user defaults, read on every use and written through at
// once; the switches are stored negated, so a missing key allows. Main thread, except the website
// pass. The ports outlive the blocker.
class ZKAppWebsiteBlocker {
  public:
    struct Ports {
        UserDefaults& defaults;
        Scheduler& scheduler; // the main thread's
        RunningApplications& applications;
        DesktopNotifier& notifier;
        AudioOutput& audio;
        BrowserBridge& browsers;
        std::string blockedSoundPath;   // "blocked.wav"
        std::string ownExecutablePath;  // never listed
        std::string extensionFolderUrl; // what the alert's first button opens
    };

    // Removes the empty website entries once. Without a queue it makes its own.
    explicit ZKAppWebsiteBlocker(Ports ports, std::shared_ptr<SerialQueue> queue = nullptr);
    // Stops blocking and waits for a website pass in progress.
    ~ZKAppWebsiteBlocker();
    ZKAppWebsiteBlocker(const ZKAppWebsiteBlocker&) = delete;
    ZKAppWebsiteBlocker& operator=(const ZKAppWebsiteBlocker&) = delete;

    // The process's blocker; null until set.
    static ZKAppWebsiteBlocker* shared();
    static void setShared(ZKAppWebsiteBlocker* blocker);

    bool blockingEnabled() const { return blockingEnabled_; }
    // A change restarts the website loop, then re-evaluates the application observer.
    void setBlockingEnabled(bool enabled);

    // --- Switches ---
    bool appBlockedNotificationsAllowed() const;
    void setAppBlockedNotificationsAllowed(bool allowed);
    bool appBlockedNotificationsSoundAllowed() const;
    void setAppBlockedNotificationsSoundAllowed(bool allowed);
    bool appsBlockingAllowed() const;
    // Also re-evaluates the observer: on while blocking hides the listed applications at once.
    void setAppsBlockingAllowed(bool allowed);
    bool websitesBlockingAllowed() const; // any thread
    void setWebsitesBlockingAllowed(bool allowed);

    // --- Lists (executable paths; website hosts) ---
    // An absent key, or an array holding anything but texts, reads as empty. Any thread.
    std::vector<std::string> apps() const;
    void setApps(const std::vector<std::string>& apps);
    std::vector<std::string> websites() const;
    void setWebsites(const std::vector<std::string>& websites);

    // Nothing for an empty path, our own executable or a listed one.
    void addApp(const std::string& path);
    // The index of the first equal entry, else appends (the empty text too) and answers the new index.
    std::int64_t addWebsite(const std::string& website);
    // Remove every equal entry; nothing for an empty argument.
    void removeApp(const std::string& path);
    void removeWebsite(const std::string& website);
    // Nothing for an index out of range.
    void removeWebsiteAtIndex(std::int64_t index);
    void updateWebsiteAtIndex(const std::string& website, std::int64_t index);
    void removeEmptyWebsites();

    // The hiding pass 100 ms later; also what each activation of an application runs.
    void blockAppsWithDelay();
    // The alert asking to add our extension to the browser (see the class comment).
    void notifyToAllowAccessForBrowser(const std::string& browserName);

  private:
    bool switchAllowed(const char* negatedKey) const;
    void setSwitchAllowed(const char* negatedKey, bool allowed);
    std::vector<std::string> list(const char* key) const;
    void setList(const char* key, const std::vector<std::string>& list);

    void updateAppsObserver();
    void hideBlockedApps();
    void notifyAboutHiddenApps(const std::vector<std::string>& paths);
    void restartWebsiteBlocking();
    void submitWebsitePass(const CancelHandle& work);
    void rearmWebsitePass(const CancelHandle& work);
    void checkWebsites(const std::vector<std::string>& runningExecutables); // background
    void publish(const std::vector<std::string>& websites) const;           // background
    // Runs the task on the main thread later unless the blocker is gone by then.
    void onMain(double delay, std::function<void()> task);

    Ports ports_;
    std::atomic<bool> blockingEnabled_ = false;
    std::optional<CancelHandle> websiteBlockingWork_;  // main thread
    std::vector<std::string> accessToBrowserNotified_; // main thread
    std::set<std::string> browsersRunningAtLastPass_;  // background
    std::unique_ptr<AudioOutput::Sound> blockedSound_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(); // main-thread tasks hold it weakly
    std::shared_ptr<SerialQueue> queue_;                   // last: drained before the rest goes
};
