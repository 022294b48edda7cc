/*
 * Binds the global start and stop shortcuts to the timer and calls the syncShortcut_ hook when the
 * cloud key-value store brings a new time stamp. One defaults key decides whether the shortcuts
 * are bound, and its observer does the binding and unbinding. A press goes to the navigation
 * controller, then plays a feedback sound if the settings ask for one.
 */
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/ZKFunctions.h"
#include "settings/KTAppSettings.h"
#include "shell/AppDelegate.h"

namespace {
const char* const kCustomShortcutEnabledKey = "customShortcutEnabled";
const char* const kHardcodedShortcutEnabledKey = "hardcodedShortcutEnabled";
const char* const kStartShortcutKey = "startShortcut";
const char* const kStopShortcutKey = "stopShortcut";
const char* const kTimeStampKey = "md_ts";
const char* const kLastTimeStampKey = "ls_md_ts";
} // namespace

void AppDelegate::registerShortCuts() {
    // Registered before the observer is added, so that a user who never set the key counts as
    // having the shortcuts on.
    defaults_.registerDefaults({{kHardcodedShortcutEnabledKey, true}, {kCustomShortcutEnabledKey, true}});
    defaultsObservers_.push_back(defaults_.addObserver(
        kCustomShortcutEnabledKey, [this](const Value& value) { setCustomShortcutEnabled(value.toBool()); },
        true));
}

void AppDelegate::setCustomShortcutEnabled(bool enabled) {
    if (enabled) {
        ports_.shortcuts.bind(kStartShortcutKey, [this] { startShortcutPressed(); });
        ports_.shortcuts.bind(kStopShortcutKey, [this] { stopShortcutPressed(); });
    } else {
        ports_.shortcuts.unbind(kStartShortcutKey);
        ports_.shortcuts.unbind(kStopShortcutKey);
    }
}

void AppDelegate::startShortcutPressed() {
    ports_.application.removeDeliveredNotifications();
    navigationController().startTimer();
    playShortcutFeedback();
    if (auto* s = storage()) s->synchronize();
}

void AppDelegate::stopShortcutPressed() {
    ports_.application.removeDeliveredNotifications();
    navigationController().skipCurrentPomodoro();
    playShortcutFeedback();
}

void AppDelegate::playShortcutFeedback() {
    auto* s = settings();
    if (s && s->soundOnShortcut()) ports_.application.playSystemSound("Ping", s->notificationsVolume());
}

void AppDelegate::iCloudPreferencesChanged(const KeyValueStore::Change& change) {
    if (std::this_thread::get_id() != mainThread_) {
        // The change is copied into the posted task because the reference may be gone by the time
        // it runs. The token is checked on the main thread, so a task that arrives after the
        // delegate's end does nothing.
        std::weak_ptr<char> alive = alive_;
        Scheduler::main().post([this, alive, change] {
            if (alive.lock()) iCloudPreferencesChanged(change);
        });
        return;
    }
    auto* sync = storage();
    if (!sync || !sync->isLogin()) return;
    if (change.reason != 0 && change.reason != 1) return;
    for (const auto& key : change.changedKeys) {
        if (key != kTimeStampKey) continue;
        const auto stamp = ports_.keyValueStore.stringForKey(kTimeStampKey);
        const auto last = defaults_.stringForKey(kLastTimeStampKey);
        if (!stamp || stringsEqual(*stamp, last.value_or(""), true)) continue;
        // Recorded before the hook runs, so the same stamp delivered again matches at the test
        // above and goes no further.
        defaults_.setObjectForKey(*stamp, kLastTimeStampKey);
        defaults_.synchronize();
        if (syncShortcut_) syncShortcut_();
    }
}
