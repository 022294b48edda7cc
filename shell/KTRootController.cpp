/*
 * Connects the model tree, its sync storage, the sound player, the website blocker and the group
 * share. Until the storage reports its first update the model getters answer null, so the tick and
 * the sound code do nothing; that update clears the loading flag, catches the timer up and
 * releases the held work. Tree events tell the storage that something changed and feed the share,
 * while changes of the settings and the timer also adjust the player and the blocker. Work that
 * waits for a sync sits in one slot, emptied when the sync ends.
 */
#include "shell/KTRootController.h"

#include "model/ZKTreeItem.h"
#include "settings/KTAppSettings.h"
#include "shell/DelayedCall.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodoroTimer.h"
#include "util/ZKDate.h"

namespace {
constexpr double kTickInterval = 0.5;
constexpr double kBlockerDelayAfterUpdate = 3;
constexpr double kPlayerCheckDelay = 0.5;
} // namespace

const char* const KTRootController::kDidWakeNotification = "NSWorkspaceDidWakeNotification";

KTRootController::KTRootController(Factories factories, Services services)
    : factories_(std::move(factories)), services_(services) {
    // The tick starts before there is a model; updateTimers skips it as long as tasksList answers
    // null.
    Scheduler::main().repeat(kTickInterval, alive_, [this] { updateTimers(); });
    wakeObserver_ = NotificationCenter::defaultCenter().addObserver(
        kDidWakeNotification, nullptr, [this](const Notification&) { updateTimerSound(); });
}

KTRootController::~KTRootController() {
    // The storage, the root item and the observer hold plain pointers to this controller. They are
    // detached before the members are destroyed, so a late event cannot call into a half-destroyed
    // object; the tree item is shared and may live on.
    NotificationCenter::defaultCenter().removeObserver(wakeObserver_);
    if (storage_) {
        storage_->setDelegate(nullptr);
        storage_->setDataSource(nullptr);
    }
    if (mainItem_) {
        mainItem_->setDataSource(nullptr);
        if (auto item = mainItem_->item()) item->setEventsNotifier(nullptr);
    }
}

void KTRootController::firstConfigure() {
    mainItem_ = factories_.makeRoot();
    // The notifier is set before observation begins, so the first events already have a receiver.
    if (auto item = mainItem_->item()) {
        item->setEventsNotifier(this);
        item->beginObservation();
    }
    mainItem_->setDataSource(this);
    storage_ = factories_.makeStorage();
    // Both links are in place before the load, because the storage asks for the tree through
    // itemForUpdate and reports the loaded data through treeItemNetworkStorageDidUpdate. The local
    // copy is loaded before the sync is requested.
    storage_->setDelegate(this);
    storage_->setDataSource(this);
    storage_->loadFromSandbox();
    storage_->synchronize();
}

void KTRootController::after(double seconds, std::function<void()> task) {
    postDelayedWhileAlive(alive_, seconds, std::move(task));
}

// ---- Model ------------------------------------------------------------------------------------

KTTasksListModel* KTRootController::tasksList() const {
    return mainItem_ && !isModelLoading_ ? mainItem_->tasksList() : nullptr;
}

KTAppSettings* KTRootController::settings() const {
    return mainItem_ && !isModelLoading_ ? mainItem_->settings() : nullptr;
}

HVAppSettings* KTRootController::hvSettings() const {
    return mainItem_ && !isModelLoading_ ? mainItem_->hvSettings() : nullptr;
}

// Null while the model loads as well as when the list has no timer, so callers check the result
// each time and cannot tell the two cases apart.
std::shared_ptr<KTPomodoroTimer> KTRootController::currentTimer() const {
    auto* list = tasksList();
    return list ? list->timer() : nullptr;
}

bool KTRootController::isTimerRunning() const {
    auto timer = currentTimer();
    return timer && timer->completionState() == ZKTimerState::Running;
}

void KTRootController::updateTimers() {
    if (auto* list = tasksList()) list->tick();
}

void KTRootController::completeOperationWithBlockAfterModelLoading(std::function<void()> block) {
    if (isModelLoading_) {
        heldOperations_.push_back(std::move(block));
        return;
    }
    block();
}

void KTRootController::runHeldOperations() {
    // Taken out first: a held block may hand in more work, which now runs at once.
    auto held = std::move(heldOperations_);
    heldOperations_.clear();
    for (auto& block : held)
        block();
}

void KTRootController::setRunOnStart(bool enabled) {
    completeOperationWithBlockAfterModelLoading([this, enabled] {
        if (auto* s = settings()) s->setRunOnStart(enabled);
    });
}

// ---- Ticking sound and blocker ----------------------------------------------------------------

void KTRootController::updateTimerSound() {
    auto* s = settings();
    // Without settings the player is left as it is, neither started nor stopped.
    if (!s) return;
    auto& player = services_.audioPlayer;
    player.setChronometerVolume(s->chronometerVolume());
    player.setSoundsVolume(s->notificationsVolume());
    player.setFrequency(static_cast<double>(s->frequency()));
    auto timer = currentTimer();
    const bool running = timer && timer->completionState() == ZKTimerState::Running;
    // Ticking needs the sound option, a running timer and, during a break, the break option too. A
    // running break with chronometrOnBreakEnabled off is therefore silent, while running work
    // ignores that option.
    const bool ticks =
        s->chronometrSoundEnabled() && running && (!timer->isRest() || s->chronometrOnBreakEnabled());
    // Sent every time, not only when the player's own state says it must change: after a wake a loop
    // may report playing yet be silent, and play starts it over.
    if (ticks)
        player.play();
    else
        player.stop();
}

void KTRootController::applySettings() {
    updateTimerSound();
    // Only the first call schedules the delayed check; later calls just bring the sound up to
    // date.
    if (settingsAppliedOnce_) return;
    settingsAppliedOnce_ = true;
    after(kPlayerCheckDelay, [this] { checkPlayerState(); });
}

// Compares what the player reports with what the timer needs and acts only where they disagree,
// unlike updateTimerSound, which sends play or stop each time. The two tests exclude each other:
// the stop needs a timer that is not running, the play one that is.
void KTRootController::checkPlayerState() {
    auto* s = settings();
    if (!s || !s->chronometrSoundEnabled()) return;
    auto& player = services_.audioPlayer;
    auto timer = currentTimer();
    const bool running = timer && timer->completionState() == ZKTimerState::Running;
    if (player.isChronometrActive() && !running) player.stop();
    if (!player.isChronometrActive() && running && (!timer->isRest() || s->chronometrOnBreakEnabled()))
        player.play();
}

// Blocking is on only during running work: paused work and a running break both switch it off.
// With no timer the blocker keeps its last state.
void KTRootController::updateAppWebsiteBlockerState() {
    auto timer = currentTimer();
    if (!timer) return;
    services_.blocker.setBlockingEnabled(!timer->isRest() &&
                                         timer->completionState() == ZKTimerState::Running);
}

// ---- Sync storage -----------------------------------------------------------------------------

std::shared_ptr<ZKTreeItem> KTRootController::itemForUpdate() {
    return mainItem_ ? mainItem_->item() : nullptr;
}

void KTRootController::treeItemNetworkStorageDidUpdate() {
    // Cleared first: while it is set the model getters answer null, and the tick, the settings and
    // the sound steps below would have no effect.
    isModelLoading_ = false;
    // Caught up before anything reads or acts on it: an interval whose end passed while the data
    // was on its way (a slow start) is recorded with its planned end, and the actions held for the
    // data act on the interval that runs now, not on one already over.
    updateTimers();
    updateCurrentController();
    applySettings();
    after(kBlockerDelayAfterUpdate, [this] { updateAppWebsiteBlockerState(); });
    auto item = itemForUpdate();
    // Only the first update shares at once and releases the held operations; later updates tell
    // the share that data came from the server. The held blocks come last, after the tree has been
    // caught up and shared.
    if (!firstDataUpdateDone_) {
        firstDataUpdateDone_ = true;
        services_.groupShare.syncLocalDataStorageNow(item);
        runHeldOperations();
    } else {
        services_.groupShare.dataLoadedFromServer(item);
    }
}

void KTRootController::setSyncCompletionBlock(std::function<void()> block) {
    syncCompletionBlock_ = std::move(block);
}

void KTRootController::runSyncCompletionBlock() {
    // Cleared before it runs, so a block that waits for the next sync again is kept.
    auto block = std::move(syncCompletionBlock_);
    syncCompletionBlock_ = nullptr;
    if (block) block();
}

void KTRootController::treeItemFinishSync() {
    runSyncCompletionBlock();
    latestSuccessfulSyncDate_ = ZKDate::date();
    stopUpdate();
}

// A failed sync still runs the waiting block, so the action is not lost, but it leaves the date of
// the last good sync alone. handleWidgetActionAfterSync therefore does not take the data for
// fresh.
void KTRootController::treeItemFailedSync() {
    runSyncCompletionBlock();
    stopUpdate();
}

// ---- Tree events ------------------------------------------------------------------------------

void KTRootController::share() {
    // The tree made before the first update is no one's data; that update shares at once.
    if (isModelLoading_) return;
    if (auto item = itemForUpdate()) services_.groupShare.syncLocalDataStorage(item);
}

void KTRootController::treeDidChange() {
    // Observation begins in firstConfigure before the storage is made, so an event can arrive
    // while there is none yet.
    if (storage_) storage_->itemDidChange();
    share();
}

void KTRootController::treeItemTreeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem*,
                                                                                    const std::string&,
                                                                                    const Value&,
                                                                                    const Value&) {
    treeDidChange();
}

void KTRootController::treeItemDidEventForItemsArray(ZKTreeItem*, ZKTreeItemEventType,
                                                     const ZKTreeItemArray&) {
    treeDidChange();
}

void KTRootController::treeItemIdDidUpdateFromNewID(ZKTreeItem*, const std::string&, const std::string&) {
    treeDidChange();
}

void KTRootController::treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) {
    // The cast keeps children of other types from triggering the count hook.
    if (type == ZKTreeItemEventType::ChildAdded && dynamic_cast<KTPomodoro*>(item)) pomodorosCountDidChange();
    // isTimerRunning is also false when there is no timer, so a deletion that leaves none silences
    // the player too.
    if (type == ZKTreeItemEventType::ChildDeleted && !isTimerRunning()) services_.audioPlayer.stop();
    treeDidChange();
}

void KTRootController::treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                            const std::string& key,
                                                                            const Value& oldValue,
                                                                            const Value& newValue) {
    // Two missing values still count as a change.
    if (!(oldValue.isNone() && newValue.isNone()) && oldValue == newValue) return;
    if (!item) return;
    // Matched by address. While the model loads settings answers null, which no item reaching this
    // line equals, so settings changes made then have no effect on the player.
    if (item == settings()) settingsPropertyDidChange(key, newValue);
    if (auto* timer = dynamic_cast<KTPomodoroTimer*>(item))
        timerPropertyDidChange(*timer, key, oldValue, newValue);
    // Each change that gets this far is reported to the storage, but only those the root model
    // picks out go on to the share.
    if (storage_) storage_->itemDidChange();
    if (mainItem_ && mainItem_->shouldSaveForWidgetsSyncPropertyValueChange(*item, key, oldValue, newValue))
        share();
}

void KTRootController::settingsPropertyDidChange(const std::string& key, const Value& newValue) {
    // Not null here, because the only caller has just matched the changed item to settings;
    // another caller would have to ensure the same.
    auto* s = settings();
    auto& player = services_.audioPlayer;
    if (key == "chronometrSoundEnabled" || key == "chronometrOnBreakEnabled" ||
        key == "nonSleepModeEnabled") {
        applySettings();
    } else if (key == "frequency") {
        player.setFrequency(static_cast<double>(s->frequency()));
    } else if (key == "chronometerVolume") {
        player.setChronometerVolume(s->chronometerVolume());
    } else if (key == "notificationsVolume") {
        player.setSoundsVolume(s->notificationsVolume());
    } else if (key == "needReceveNewsAndOffers") {
        applySettings();
        // A value that is missing or not a number is not reported, since it says neither yes nor
        // no.
        if (newValue.isNumber() && eventsNotifier_)
            eventsNotifier_->rootControllerReceveNewsAndOffersPropertyDidChangeTo(newValue.toBool());
    } else if (key == "isDefaultTaskVisible") {
        updateCurrentController();
        if (auto* list = tasksList()) list->updateSelectedTaskIDOnUserAction();
    } else if (key == "runOnStart") {
        if (eventsNotifier_) eventsNotifier_->runOnStartOptionDidChangeTo(newValue.toBool());
    }
}

void KTRootController::timerPropertyDidChange(KTPomodoroTimer& timer, const std::string& key,
                                              const Value& oldValue, const Value& newValue) {
    // Done for each timer property, whatever the key. The state is read from the current timer,
    // not from the one that sent the event.
    updateAppWebsiteBlockerState();
    // A switch between work and break can change whether ticking is allowed even though the timer
    // keeps running.
    if (key == "isRest" && timer.completionState() == ZKTimerState::Running) {
        updateTimerSound();
    } else if (key == "completionState") {
        updateTimerSound();
        // Only the step from Running to Completed counts. A timer that goes from Paused to
        // Completed updates the sound but does not reach timerCompleted.
        if (oldValue.toInt64() == ZKTimerState::Running && newValue.toInt64() == ZKTimerState::Completed)
            timerCompleted(timer);
    }
}
