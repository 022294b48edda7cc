/*
 * Hides listed applications and publishes listed websites while blocking is enabled, reading its
 * switches and lists from the defaults whenever they are needed. setBlockingEnabled starts two
 * independent paths: an activation observer that leads to hideBlockedApps after a short delay, and
 * a loop that goes from the main thread to queue_ for checkWebsites and back again to re-arm. The
 * browsers port and browsersRunningAtLastPass_ are used on queue_ alone, while applications,
 * sounds and alerts belong to the main thread. Tasks posted to the main thread are guarded by
 * alive_, and each run of the website loop by its own CancelHandle.
 */
#include "blocker/ZKAppWebsiteBlocker.h"

#include "blocker/BlockerBrowsers.h"
#include "blocker/BrowserBridge.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Workspace.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKLog.h"

#include <algorithm>
#include <filesystem>

namespace {

// The first four keys store the opposite of their switch: false means allowed. These are the names
// in the user's stored settings, so renaming one would lose its setting.
const char* const kNotificationsNotAllowed = "appBlockedNotificationsNotAllowed";
const char* const kSoundNotAllowed = "appBlockedNotificationsSoundNotAllowed";
const char* const kAppsNotAllowed = "appsBlockingNotAllowed";
const char* const kWebsitesNotAllowed = "websitesBlockingNotAllowed";
const char* const kApps = "appsToBlock";
const char* const kWebsites = "websitesToBlock";
const char* const kNeverAskAboutBrowsers = "notifyToAllowAccessToBrowser";

constexpr double kHidingDelay = 0.1;
// The pause between the end of one pass and the submission of the next, not a fixed beat, since a
// pass re-arms only when it is done.
constexpr double kWebsitePeriod = 2;

// Borrowed, not owned: the destructor clears it only if it still points to the object being
// destroyed.
ZKAppWebsiteBlocker* sharedBlocker = nullptr;

std::string localized(const std::string& english) {
    return Bundle::main().localizedString(english);
}

// The text with its first "%@" replaced.
std::string withArgument(std::string text, const std::string& argument) {
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

bool listed(const std::vector<std::string>& list, const std::string& entry) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& item) { return stringsCanonicallyEqual(item, entry); });
}

// Removes duplicates of the entry as well. True tells the caller that the shortened list has to be
// stored.
bool removeEvery(std::vector<std::string>& list, const std::string& entry) {
    const auto size = list.size();
    std::erase_if(list, [&](const std::string& item) { return stringsCanonicallyEqual(item, entry); });
    return list.size() != size;
}

} // namespace

ZKAppWebsiteBlocker::ZKAppWebsiteBlocker(Ports ports, std::shared_ptr<SerialQueue> queue)
    : ports_(std::move(ports)), queue_(queue ? std::move(queue) : SerialQueue::create("website blocker")) {
    // Empty entries can be stored again later, by addWebsite or updateWebsiteAtIndex, so
    // checkWebsites filters them out too.
    removeEmptyWebsites();
}

ZKAppWebsiteBlocker::~ZKAppWebsiteBlocker() {
    if (sharedBlocker == this) sharedBlocker = nullptr;
    if (websiteBlockingWork_) websiteBlockingWork_->cancel();
    ports_.applications.observeActivation({});
    // Tasks on the queue hold a plain `this`, so the destructor waits here for those still queued
    // or running while the members are whole. Cancelling first lets a waiting pass return at once.
    // Tasks already posted to the main thread are not waited for; alive_ stops those.
    queue_->sync([] {});
}

ZKAppWebsiteBlocker* ZKAppWebsiteBlocker::shared() {
    return sharedBlocker;
}

void ZKAppWebsiteBlocker::setShared(ZKAppWebsiteBlocker* blocker) {
    sharedBlocker = blocker;
}

void ZKAppWebsiteBlocker::setBlockingEnabled(bool enabled) {
    if (enabled == blockingEnabled_) return;
    // Set before the two calls below, because both read it to decide between starting and
    // stopping.
    blockingEnabled_ = enabled;
    restartWebsiteBlocking();
    updateAppsObserver();
}

// --- Switches and lists ---

bool ZKAppWebsiteBlocker::switchAllowed(const char* negatedKey) const {
    return !ports_.defaults.boolForKey(negatedKey);
}

void ZKAppWebsiteBlocker::setSwitchAllowed(const char* negatedKey, bool allowed) {
    ports_.defaults.setBoolForKey(!allowed, negatedKey);
    ports_.defaults.synchronize();
}

bool ZKAppWebsiteBlocker::appBlockedNotificationsAllowed() const {
    return switchAllowed(kNotificationsNotAllowed);
}
void ZKAppWebsiteBlocker::setAppBlockedNotificationsAllowed(bool allowed) {
    setSwitchAllowed(kNotificationsNotAllowed, allowed);
}
bool ZKAppWebsiteBlocker::appBlockedNotificationsSoundAllowed() const {
    return switchAllowed(kSoundNotAllowed);
}
void ZKAppWebsiteBlocker::setAppBlockedNotificationsSoundAllowed(bool allowed) {
    setSwitchAllowed(kSoundNotAllowed, allowed);
}
bool ZKAppWebsiteBlocker::appsBlockingAllowed() const {
    return switchAllowed(kAppsNotAllowed);
}
void ZKAppWebsiteBlocker::setAppsBlockingAllowed(bool allowed) {
    setSwitchAllowed(kAppsNotAllowed, allowed);
    // The observer is there only while this switch and blocking are both on, so a change has to
    // set it up anew.
    updateAppsObserver();
}
bool ZKAppWebsiteBlocker::websitesBlockingAllowed() const {
    return switchAllowed(kWebsitesNotAllowed);
}
void ZKAppWebsiteBlocker::setWebsitesBlockingAllowed(bool allowed) {
    // No restart is needed: a running loop goes on even with the switch off and reads it at each
    // pass, so the change takes effect at the next one.
    setSwitchAllowed(kWebsitesNotAllowed, allowed);
}

std::vector<std::string> ZKAppWebsiteBlocker::list(const char* key) const {
    std::vector<std::string> entries;
    for (const Value& entry : ports_.defaults.arrayForKey(key).value_or(Value::Array{})) {
        // One entry that is not text makes the whole list count as empty.
        if (!entry.isText()) return {};
        entries.push_back(entry.text());
    }
    return entries;
}

void ZKAppWebsiteBlocker::setList(const char* key, const std::vector<std::string>& list) {
    Value::Array array(list.begin(), list.end());
    ports_.defaults.setObjectForKey(Value(std::move(array)), key);
    ports_.defaults.synchronize();
}

std::vector<std::string> ZKAppWebsiteBlocker::apps() const {
    return list(kApps);
}
void ZKAppWebsiteBlocker::setApps(const std::vector<std::string>& apps) {
    setList(kApps, apps);
}
std::vector<std::string> ZKAppWebsiteBlocker::websites() const {
    return list(kWebsites);
}
void ZKAppWebsiteBlocker::setWebsites(const std::vector<std::string>& websites) {
    setList(kWebsites, websites);
}

void ZKAppWebsiteBlocker::addApp(const std::string& path) {
    std::vector<std::string> current = apps();
    // Our own executable is refused because blocking would hide the application that does the
    // blocking. An entry already listed keeps its place.
    if (path.empty() || path == ports_.ownExecutablePath || listed(current, path)) return;
    current.push_back(path);
    setApps(current);
}

// Gives the entry's index whether it was there or not: with {a, b} stored, adding b returns 1 and
// stores nothing, while adding c returns 2.
std::int64_t ZKAppWebsiteBlocker::addWebsite(const std::string& website) {
    std::vector<std::string> current = websites();
    const auto found = std::find_if(current.begin(), current.end(), [&](const std::string& item) {
        return stringsCanonicallyEqual(item, website);
    });
    if (found != current.end()) return found - current.begin();
    current.push_back(website);
    setWebsites(current);
    return std::int64_t(current.size()) - 1;
}

void ZKAppWebsiteBlocker::removeApp(const std::string& path) {
    std::vector<std::string> current = apps();
    // The defaults are written only when an entry really went.
    if (!path.empty() && removeEvery(current, path)) setApps(current);
}

void ZKAppWebsiteBlocker::removeWebsite(const std::string& website) {
    std::vector<std::string> current = websites();
    if (!website.empty() && removeEvery(current, website)) setWebsites(current);
}

void ZKAppWebsiteBlocker::removeWebsiteAtIndex(std::int64_t index) {
    std::vector<std::string> current = websites();
    // The index is checked against the list as stored now, which may be shorter than the one the
    // caller last saw; one out of range changes nothing.
    if (index < 0 || index >= std::int64_t(current.size())) return;
    current.erase(current.begin() + index);
    setWebsites(current);
}

void ZKAppWebsiteBlocker::updateWebsiteAtIndex(const std::string& website, std::int64_t index) {
    std::vector<std::string> current = websites();
    if (index < 0 || index >= std::int64_t(current.size())) return;
    // The text is taken as it stands, even when it is empty or equals another entry, so the other
    // indices keep their meaning.
    current[std::size_t(index)] = website;
    setWebsites(current);
}

void ZKAppWebsiteBlocker::removeEmptyWebsites() {
    std::vector<std::string> current = websites();
    if (std::erase(current, std::string()) > 0) setWebsites(current);
}

// --- Applications ---

void ZKAppWebsiteBlocker::onMain(double delay, std::function<void()> task) {
    // Tasks capture a plain `this`, and one that comes due after destruction finds alive_ gone and
    // does nothing. The lock does not keep the blocker itself alive, so it has to be destroyed on
    // the main thread, where no such task can be halfway through.
    auto guarded = [alive = std::weak_ptr<int>(alive_), task = std::move(task)] {
        if (alive.lock()) task();
    };
    if (delay > 0)
        ports_.scheduler.postDelayed(delay, std::move(guarded));
    else
        ports_.scheduler.post(std::move(guarded));
}

void ZKAppWebsiteBlocker::updateAppsObserver() {
    // Removed first in every case: switching off ends here, and switching on again leaves just one
    // observer.
    ports_.applications.observeActivation({});
    if (!blockingEnabled_ || !appsBlockingAllowed()) return;
    ports_.applications.observeActivation([this] { blockAppsWithDelay(); });
    // An application already in front causes no activation event, so one round is started without
    // waiting for any.
    onMain(0, [this] { blockAppsWithDelay(); });
}

void ZKAppWebsiteBlocker::blockAppsWithDelay() {
    onMain(kHidingDelay, [this] { hideBlockedApps(); });
}

void ZKAppWebsiteBlocker::hideBlockedApps() {
    const std::vector<std::string> blocked = apps();
    if (blocked.empty()) return;
    // Running applications go by real paths; an entry may be a link (/usr/bin/x to /usr/lib/x/x).
    std::vector<std::string> realPaths;
    for (const std::string& entry : blocked) {
        std::error_code error;
        const auto real = std::filesystem::canonical(entry, error);
        // realPaths must keep the same indices as `blocked`, so an entry that cannot be resolved,
        // such as a file that does not exist, still gets an element: its own text.
        realPaths.push_back(error ? entry : real.string());
    }
    std::vector<std::string> active;
    for (const auto& application : ports_.applications.runningApplications()) {
        // The stored list may name us though addApp refuses to: we never hide ourselves.
        if (application.executablePath.empty() || application.executablePath == ports_.ownExecutablePath)
            continue;
        // Stops at the first entry that matches by its stored text or by its real path, or at
        // blocked.size() when none does. With /usr/bin/x listed as a link to /usr/lib/x/x, a
        // process running from /usr/lib/x/x fails the first comparison and matches the second at
        // index 0.
        std::size_t entry = 0;
        while (entry < blocked.size() &&
               !stringsCanonicallyEqual(blocked[entry], application.executablePath) &&
               realPaths[entry] != application.executablePath)
            ++entry;
        if (entry == blocked.size()) continue;
        // Only an application that was in front is announced, by its listed path; those in the
        // background are hidden without a message.
        if (application.isActive) active.push_back(blocked[entry]);
        ports_.applications.hide(application);
    }
    notifyAboutHiddenApps(active);
}

void ZKAppWebsiteBlocker::notifyAboutHiddenApps(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        if (appBlockedNotificationsAllowed()) {
            // The message uses the file name without its last extension: /opt/x/editor.bin is
            // announced as "editor".
            const std::string name = std::filesystem::path(path).stem().string();
            if (name.empty()) continue;
            ports_.notifier.notify(
                name + " " + localized("is blocked"),
                localized("You specified to block this app when a work interval is running"));
        }
        if (appBlockedNotificationsSoundAllowed()) {
            // Made at first use and kept. If making it fails, the pointer stays empty and the next
            // hidden application tries again.
            if (!blockedSound_) blockedSound_ = ports_.audio.makeSound(ports_.blockedSoundPath);
            if (blockedSound_) blockedSound_->play(false);
        }
    }
}

// --- Websites ---

void ZKAppWebsiteBlocker::restartWebsiteBlocking() {
    // Every round of the old loop carries a copy of this handle, so cancelling it ends that loop
    // wherever it is: queued, returning to the main thread or waiting out the pause.
    if (websiteBlockingWork_) websiteBlockingWork_->cancel();
    websiteBlockingWork_.reset();
    if (!blockingEnabled_) {
        // After any pass still queued or running, so the empty list is the last word.
        queue_->async([this] { publish({}); });
        return;
    }
    // A new handle for each start: reusing the cancelled one would stop the new loop at its first
    // check.
    websiteBlockingWork_ = CancelHandle();
    submitWebsitePass(*websiteBlockingWork_);
}

void ZKAppWebsiteBlocker::submitWebsitePass(const CancelHandle& work) {
    // The port is the main thread's, so the pass gets what runs now.
    std::vector<std::string> running;
    for (const auto& application : ports_.applications.runningApplications())
        running.push_back(application.executablePath);
    queue_->async([this, work, running = std::move(running)] {
        // The pass may have been cancelled while it waited in the queue. One that is already past
        // this check still finishes, but before the empty list that switching off queues behind
        // it.
        if (work.isCancelled()) return;
        checkWebsites(running);
        onMain(0, [this, work] { rearmWebsitePass(work); });
    });
}

// The pending pass is replaced on the main thread only, and a pass re-arms through it: a restart
// between a pass and its re-arm has cancelled the pass's work, so the old loop ends there.
void ZKAppWebsiteBlocker::rearmWebsitePass(const CancelHandle& work) {
    if (work.isCancelled() || !blockingEnabled_) return;
    // The handle is tested again when the pause is over, because a restart may fall within it and
    // has by then started a loop of its own.
    onMain(kWebsitePeriod, [this, work] {
        if (!work.isCancelled()) submitWebsitePass(work);
    });
}

void ZKAppWebsiteBlocker::checkWebsites(const std::vector<std::string>& runningExecutables) {
    const std::vector<std::string> entries = websites();
    const bool active = websitesBlockingAllowed() && !entries.empty();
    std::vector<std::string> blocked;
    if (active)
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(blocked),
                     [](const std::string& entry) { return !entry.empty(); });
    // Published even when empty, so that turning the switch off or removing the last website also
    // clears the list the hosts read.
    publish(blocked);
    if (!active) {
        // Once websites are blocked again, each browser gets a full pass to start its host before
        // the user is asked about it.
        browsersRunningAtLastPass_.clear();
        return;
    }
    // A browser first seen at one pass is only recorded. If it still runs at the next, about 2 s
    // later, and its host is absent, the user is told. One that has quit is erased and begins
    // again when it returns.
    for (const BlockerBrowser& browser : blockerBrowsers()) {
        // Paths are compared exactly, so a browser with no executables in the table never counts
        // as running.
        const bool running =
            std::any_of(browser.executables.begin(), browser.executables.end(), [&](const auto& path) {
                return std::find(runningExecutables.begin(), runningExecutables.end(), path) !=
                       runningExecutables.end();
            });
        if (!running) {
            browsersRunningAtLastPass_.erase(browser.name);
            continue;
        }
        // The browser had a whole pass to start our host.
        if (!browsersRunningAtLastPass_.insert(browser.name).second &&
            !ports_.browsers.isHostPresent(browser))
            onMain(0, [this, name = browser.name] { notifyToAllowAccessForBrowser(name); });
    }
}

// A failure is only logged; while the loop runs, the next pass publishes again.
void ZKAppWebsiteBlocker::publish(const std::vector<std::string>& websites) const {
    if (auto error = ports_.browsers.publish(websites))
        ZKLog::log("Blocker::publish failed: %s", error->message.c_str());
}

void ZKAppWebsiteBlocker::notifyToAllowAccessForBrowser(const std::string& browserName) {
    if (browserName.empty() || ports_.defaults.boolForKey(kNeverAskAboutBrowsers)) return;
    if (std::find(accessToBrowserNotified_.begin(), accessToBrowserNotified_.end(), browserName) !=
        accessToBrowserNotified_.end())
        return;
    // Recorded before the port is looked up, so this object handles each browser once, even when
    // there is no port to show the alert. Later passes keep reporting the same browser and end at
    // the check above.
    accessToBrowserNotified_.push_back(browserName);
    AlertPort* port = AlertPort::shared();
    if (!port) return;
    AlertPort::Alert alert;
    alert.message = withArgument(localized("Allow access to %@"), browserName);
    alert.informativeText = withArgument(
        localized(
            "To block websites during work intervals you need to allow Trellune access to %@. You can do it "
            "in the System Preferences -> Security & Privacy -> Privacy."),
        browserName);
    alert.buttons = {localized("System Preferences"), localized("Cancel")};
    alert.style = AlertPort::Style::Warning;
    port->showWithCheckBox(alert, localized("Do not show this message again"),
                           [this, alive = std::weak_ptr<int>(alive_)](int button, bool checked) {
                               // The answer may come after the blocker is gone, so this is tested
                               // before any member is used.
                               if (!alive.lock()) return;
                               // The box counts with either button, Cancel included.
                               if (checked) {
                                   ports_.defaults.setBoolForKey(true, kNeverAskAboutBrowsers);
                                   ports_.defaults.synchronize();
                               }
                               // Button 0 is the first in alert.buttons, so the order of that list
                               // matters here.
                               if (button == 0) openUrl(ports_.extensionFolderUrl);
                           });
}
