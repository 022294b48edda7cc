#include "sync/ZKTreeItemNetworkStorage.h"

#include "model/PlistFile.h"
#include "model/StorageNames.h"
#include "model/ZKTreeItemChanges.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemTakeOver.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ZKLog.h"

#include <cerrno>
#include <utility>

namespace {

std::string localized(const std::string& key) {
    return Bundle::main().localizedString(key);
}

void showWarning(const std::string& message, const std::string& informativeText) {
    if (AlertPort* port = AlertPort::shared())
        port->show({{}, message, informativeText, {"OK"}, AlertPort::Style::Warning}, [](int) {});
}

void showOKAlert(const std::string& message, const std::string& informativeText) {
    showWarning(localized(message), localized(informativeText));
}

} // namespace

// One sync: the tree it works on, the session it belongs to, and the merge base to store once
// the upload succeeded.
struct ZKTreeItemNetworkStorage::Run {
    ZKTreeItemPtr local;
    std::uint64_t generation = 0;
    // With its bytes from the upload, which the stores after it write again.
    ZKSyncDataCache::EncodedSnapshot uploadedBase;
    // The change count at which the merge base to store was copied from the live tree; none when
    // it is another tree.
    std::optional<std::uint64_t> baseCopiedAt;
    bool replacingBackup = false;
    bool ended = false;
};

// The server side's answer to a sync's load. Its blocks hold the run, so the run never holds them.
struct ZKTreeItemNetworkStorage::Exchange {
    std::shared_ptr<Run> run;
    ZKSyncProtocol::SaveBlock save;
    ZKSyncProtocol::Block loaded;
    ZKSyncProtocol::Block noActions;
    bool hasData = false;
    bool versionGateFires = false;
    // A first sync's live tree held nothing of the user's when the server copy came.
    bool emptyAtLoad = false;
    ZKTreeItemPtr server; // the server copy's tree, read on the cache's queue when a decision needs it
    // The merge base and its backup, read there too when the decision needs them.
    ZKTreeItemPtr base;
    ZKTreeItemPtr backup;
    bool basesRead = false;
};

// A merge prepared on the cache's queue, round by round: each thread touches it only while the
// other waits for it.
struct ZKTreeItemNetworkStorage::Merging {
    ZKTreeItemPtr version; // the server tree, then the last round's result
    ZKTreeItemPtr base;
    // The live tree as this round's copy froze it, and as the last round's did.
    ZKTreeItemSnapshot::Ptr local, previous;
    ZKTreeItemSnapshot::Ptr serverCopy;
    ZKTreeItemPtr result;
    std::optional<ZKTreeItemChanges> changes;
    int rounds = 0;
    // A take prepared the same way: applied to the tree as frozen, it is stored as a take; a round
    // after an edit makes it a merge.
    bool taking = false;
};

ZKTreeItemNetworkStorage::ZKTreeItemNetworkStorage(std::string folder, UserDefaults& defaults,
                                                   std::unique_ptr<ZKAbstractServerSide> serverSide,
                                                   const ZKTreeItemClass& mainTreeElementClass)
    : folder_(std::move(folder)), defaults_(defaults), serverSide_(std::move(serverSide)),
      mainTreeElementClass_(mainTreeElementClass), cache_(*this, *this),
      reachability_(Reachability::reachabilityForInternetConnection()) {
    setAutoSynchronizationDelay(kSynchronizationTimeInterval);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    filesObserver_ =
        center.addObserver(kFilesDidUpdateNotification, nullptr, [this](auto&) { filesDidUpdate(); });
    displayObserver_ =
        center.addObserver(kDisplayingStateDidChangeNotification, nullptr, [this](auto&) { synchronize(); });
}

ZKTreeItemNetworkStorage::~ZKTreeItemNetworkStorage() {
    // Work on the cache's queue (a merge) calls this engine: it ends before the engine goes.
    cache_.waitForWrites();
    NotificationCenter::defaultCenter().removeObserver(filesObserver_);
    NotificationCenter::defaultCenter().removeObserver(displayObserver_);
    timer_.cancel();
    if (pendingSynchronize_) pendingSynchronize_->cancel();
}

void ZKTreeItemNetworkStorage::setDataSource(ZKTreeItemNetworkStorageDataSourse* dataSource) {
    dataSource_ = dataSource;
    synchronize();
}

ZKTreeItemPtr ZKTreeItemNetworkStorage::item() {
    return dataSource_ ? dataSource_->itemForUpdate(*this) : nullptr;
}

// ---- Scheduling -----------------------------------------------------------------------------------

void ZKTreeItemNetworkStorage::synchronize() {
    if (pendingSynchronize_) pendingSynchronize_->cancel();
    pendingSynchronize_ =
        Scheduler::main().postDelayed(kSynchronizeDebounce, [this, alive = std::weak_ptr(alive_)] {
            if (alive.lock()) synchronizeNow();
        });
}

void ZKTreeItemNetworkStorage::setAutoSynchronizationDelay(double seconds) {
    if (seconds == autoSynchronizationDelay_) return;
    autoSynchronizationDelay_ = seconds;
    timer_.cancel();
    if (seconds > 0) timer_ = Scheduler::main().repeat(seconds, alive_, [this] { synchronize(); });
}

bool ZKTreeItemNetworkStorage::didSyncAfterLastLogin() {
    const Value stored = defaults_.objectForKey(kDidSyncAfterLastLoginKey);
    if (stored.isNone()) {
        setDidSyncAfterLastLogin(true);
        return true;
    }
    return stored.toBool();
}

void ZKTreeItemNetworkStorage::setDidSyncAfterLastLogin(bool value) {
    defaults_.setBoolForKey(value, kDidSyncAfterLastLoginKey);
    defaults_.synchronize();
}

// ---- Starting and ending a sync ---------------------------------------------------------------------

void ZKTreeItemNetworkStorage::synchronizeNow() {
    if (!dataSource_) return;
    if (lockAccessToServer_) {
        syncAfterLoad_ = true;
        return;
    }
    // A newer version's copy would go up without what this version cannot read.
    if (!isLogin() || cache_.isReadOnly()) return syncFailedBeforeSyncWasStarted();
    if (state_ == 2) return;
    ZKTreeItemPtr live = item();
    if (live && reachability_ && reachability_->isReachable()) {
        if (delegate_) delegate_->treeItemStartSync(*this);
        return syncItem(live);
    }
    syncFailedBeforeSyncWasStarted();
}

void ZKTreeItemNetworkStorage::syncFailedBeforeSyncWasStarted() {
    syncFinishedWithSucceeded(false, hasUserActionsAfterSandBoxItem(), false);
}

void ZKTreeItemNetworkStorage::syncFinishedWithSucceeded(bool ok, ZKSyncProtocol::Block storeNumbers) {
    syncFinishedWithSucceeded(ok, hasUserActionsAfterSandBoxItem(), true, storeNumbers);
}

void ZKTreeItemNetworkStorage::syncFinishedWithSucceeded(bool ok, bool needSaveToLocalStorage,
                                                         bool wasSyncExactlyStarted,
                                                         const ZKSyncProtocol::Block& storeNumbers) {
    if (needSaveToLocalStorage) saveNow();
    if (delegate_) ok ? delegate_->treeItemFinishSync(*this) : delegate_->treeItemFailedSync(*this);
    if (!wasSyncExactlyStarted) return;
    state_ = 0;
    if (!ok) return;
    // Every marker of the end in one save: each save of the defaults flushes the file and its folder
    // on this thread.
    defaults_.performBatch([&] {
        setDidSyncAfterLastLogin(true);
        if (storeNumbers) storeNumbers();
    });
}

bool ZKTreeItemNetworkStorage::isCurrent(const Run& run) const {
    return !run.ended && run.generation == serverSide_->sessionGeneration();
}

std::function<void()> ZKTreeItemNetworkStorage::guarded(const std::shared_ptr<Run>& run,
                                                        std::function<void()> block) {
    return [this, alive = std::weak_ptr(alive_), run, block = std::move(block)] {
        if (!alive.lock() || run->ended) return;
        if (!isCurrent(*run)) {
            run->ended = true;
            return syncFinishedWithSucceeded(false);
        }
        // What the sync does with another device's copy may throw where nothing foresaw it: the
        // sync fails, and nothing reaches the loop, which would end the application.
        try {
            block();
        } catch (const std::exception& failure) {
            ZKLog::log("SYNC::The sync failed: %s", failure.what());
            if (std::exchange(run->ended, true)) return;
            syncFinishedWithSucceeded(false);
        }
    };
}

void ZKTreeItemNetworkStorage::syncItem(const ZKTreeItemPtr& local) {
    if (lockAccessToServer_) return;
    state_ = 2;
    auto run = std::make_shared<Run>();
    run->local = local;
    run->generation = serverSide_->sessionGeneration();
    auto end = [this, run](bool ok) {
        return [this, run, ok](ZKSyncProtocol::Block storeNumbers) {
            guarded(run, [this, run, ok, storeNumbers = std::move(storeNumbers)] {
                run->ended = true;
                syncFinishedWithSucceeded(ok, storeNumbers);
            })();
        };
    };
    serverSide_->syncWithLoadCompletionBlock(
        [this, run](std::optional<Value::Data> data, std::int64_t serverState, ZKSyncProtocol::SaveBlock save,
                    ZKSyncProtocol::Block loaded, ZKSyncProtocol::Block noActions) {
            guarded(run, [&] {
                auto exchange = std::make_shared<Exchange>();
                exchange->run = run;
                exchange->save = std::move(save);
                exchange->loaded = std::move(loaded);
                exchange->noActions = std::move(noActions);
                prepare(exchange, std::move(data), serverState);
            })();
        },
        [this, run, succeeded = end(true), failed = end(false)](bool, ZKSyncProtocol::Block storeNumbers) {
            guarded(run, [=, this] {
                storeCopies(run, {}, std::move(run->uploadedBase), run->replacingBackup, [=](bool stored) {
                    if (!stored) return failed({});
                    succeeded(storeNumbers);
                });
            })();
        },
        end(true), end(true), [end = end(false)](const ZKError&) { end({}); },
        // Until a first sync after the login completed, the device holds no copy a "not modified"
        // could refer to.
        !didSyncAfterLastLogin());
}

// ---- The decision -------------------------------------------------------------------------------

bool ZKTreeItemNetworkStorage::versionGateFires(const Value::Data& data) const {
    return ZKTreeItemDictionary::dataVersionNumber(data) != StorageNames::kCurrentVersion &&
           hasSandboxStorageVersion(StorageNames::kCurrentVersion) &&
           hasSandboxStorageVersion(StorageNames::kCurrentVersion - 1) &&
           (hasLastLoadedVersion(StorageNames::kCurrentVersion) ||
            hasLastLoadedVersion(StorageNames::kCurrentVersion - 1));
}

void ZKTreeItemNetworkStorage::prepare(const ExchangePtr& exchange, std::optional<Value::Data> data,
                                       std::int64_t serverState) {
    Exchange& answer = *exchange;
    answer.hasData = data.has_value();
    answer.versionGateFires = data && versionGateFires(*data);
    const bool firstSync = !didSyncAfterLastLogin();
    if (answer.hasData && firstSync) answer.emptyAtLoad = isStorageEmpty();
    const bool needsTree = answer.hasData && !answer.versionGateFires &&
                           (firstSync || serverState == 0 || serverState == 1 ||
                            serverState == ZKAbstractServerSide::kServerCopyIsBehindUnknown);
    if (!needsTree) return decide(exchange, serverState);
    // Read on the cache's queue: the decision is made once the tree is there, on the live tree as
    // it is then, so an edit made meanwhile counts as a local change.
    cache_.unarchive(std::make_shared<const Value::Data>(std::move(*data)),
                     [this, exchange, serverState](ZKTreeItemPtr tree, std::exception_ptr failure) {
                         guarded(exchange->run, [&] {
                             // A copy that could not be read fails the sync; nothing is changed.
                             if (failure) std::rethrow_exception(failure);
                             exchange->server = std::move(tree);
                             decide(exchange, serverState);
                         })();
                     });
}

void ZKTreeItemNetworkStorage::decide(const ExchangePtr& exchange, std::int64_t serverState) {
    ZKTreeItem& local = *exchange->run->local;
    const bool hasData = exchange->hasData;
    if (exchange->versionGateFires) return upload(exchange, true, true);
    if (serverState == ZKAbstractServerSide::kNoServerCopy) {
        // Taken as an unchanged copy, the tree would never go up, and the next device's empty one
        // would later merge as if it had deleted everything this device holds.
        ZKLog::log("SYNC::There is no server copy; this device's tree goes up");
        return upload(exchange, true, true);
    }
    if (!didSyncAfterLastLogin()) {
        if (hasData && exchange->emptyAtLoad) {
            if (isStorageEmpty()) return take(exchange);
            // Edited while the server copy was read: both trees are kept, the edit newer than either.
            return merge(exchange, emptyMainItem(), true);
        }
        const ZKTreeItemPtr& server = exchange->server;
        if (!server) return upload(exchange, true, true);
        if (server->hasUserActionAfterBaseVersion(&local)) return askMergeOption(exchange);
        return take(exchange);
    }
    // The merge base is read only when a merge or a comparison needs it, once a sync, and on the
    // cache's queue: at design scale that read would hold this thread for seconds. The decision
    // is then made again, on the live tree as it is by then.
    if (!exchange->basesRead) {
        const std::optional<bool> byCount = localChangesByCount(exchange->run->local);
        if (serverState == 1 || (serverState == 0 && byCount != false) || (serverState == 2 && !byCount))
            return cache_.loadLastLoadedItems(
                serverState == 1, [this, exchange, serverState](ZKTreeItemPtr base, ZKTreeItemPtr backup,
                                                                std::exception_ptr failure) {
                    guarded(exchange->run, [&] {
                        if (failure) std::rethrow_exception(failure);
                        exchange->base = std::move(base);
                        exchange->backup = std::move(backup);
                        exchange->basesRead = true;
                        decide(exchange, serverState);
                    })();
                });
    }
    const bool localChanges = hasLocalChanges(exchange->run->local, exchange->base);
    switch (serverState) {
    case 0:
        return localChanges ? merge(exchange, exchange->base, true) : take(exchange);
    case 1: {
        if (ZKTreeItemPtr backup = exchange->backup) return merge(exchange, std::move(backup), false);
        // No copy before ours to share: another device's tree under our number (one that found no
        // copy and numbered its own upload) merged against our base would delete all it lacks.
        return merge(exchange, emptyMainItem(), true);
    }
    case 2:
        if (localChanges || serverSide_->loadedPreviousVersion()) return upload(exchange, true, true);
        break;
    case ZKAbstractServerSide::kServerCopyIsOlder:
        // A restored or stale copy: merged against our newer base it would drop what it lacks.
        ZKLog::log("SYNC::The server copy is older than the merge base; this device's tree goes up");
        return upload(exchange, true, true);
    case ZKAbstractServerSide::kServerCopyIsBehindUnknown: {
        // Both trees are kept whole: what one lacks may be what the other never saw.
        ZKLog::log("SYNC::The server copy is below the merge base and not one this device held; both are kept");
        return merge(exchange, emptyMainItem(), true);
    }
    }
    exchange->noActions();
}

std::optional<bool> ZKTreeItemNetworkStorage::localChangesByCount(const ZKTreeItemPtr& local) const {
    // Merge bases are replaced, never changed in place, and the live tree's changes are counted.
    // A merge base known to hold the live tree as it was at a count (stored as its copy, or
    // compared and found the same) answers from the count alone: any change since is a local
    // change. One that was undone then costs a needless upload, which is harmless.
    const LocalChanges& last = lastLocalChanges_;
    if (last.known && last.local.lock() == local && last.base == cache_.mergeBaseGeneration()) {
        if (!last.changed) return changeCount_ != last.changeCount;
        if (changeCount_ == last.changeCount) return true;
    }
    return std::nullopt;
}

bool ZKTreeItemNetworkStorage::hasLocalChanges(const ZKTreeItemPtr& local, const ZKTreeItemPtr& base) {
    if (const std::optional<bool> known = localChangesByCount(local)) return *known;
    LocalChanges& last = lastLocalChanges_;
    last = {local, cache_.mergeBaseGeneration(), changeCount_, local->hasUserActionAfterBaseVersion(base.get()),
            base != nullptr};
    return last.changed;
}

void ZKTreeItemNetworkStorage::upload(const ExchangePtr& exchange, bool newVersion, bool replacingBackup,
                                      ZKTreeItemSnapshot::Ptr mergeBase, ZKSyncDataCache::EncodedSnapshot stored) {
    // The tree goes up as it is now, frozen and encoded on the cache's queue; that snapshot is the
    // merge base, stored once the server has it, so edits made meanwhile stay local changes.
    Run& run = *exchange->run;
    ZKSyncDataCache::EncodedSnapshot snapshot = std::move(stored);
    if (ZKTreeItemSnapshot::Ptr now = run.local->snapshot(); snapshot.snapshot() != now.get())
        snapshot = std::move(now);
    if (!mergeBase) run.baseCopiedAt = changeCount_;
    run.uploadedBase = mergeBase ? ZKSyncDataCache::EncodedSnapshot(std::move(mergeBase)) : snapshot;
    run.replacingBackup = replacingBackup;
    cache_.archiveSnapshot(std::move(snapshot), [this, exchange, newVersion](ZKTreeItemDictionary::DataResult archive) {
        guarded(exchange->run, [&] {
            // An empty archive would replace the account's copy.
            if (archive.error) {
                exchange->run->ended = true;
                return syncFinishedWithSucceeded(false);
            }
            exchange->save(std::move(archive.data), newVersion);
        })();
    });
}

void ZKTreeItemNetworkStorage::take(const ExchangePtr& exchange) {
    ZKTreeItemPtr server = std::move(exchange->server);
    if (server && !exchange->emptyAtLoad) return prepareTake(exchange, std::move(server));
    // A new device's empty tree takes the server tree's lists whole, which costs little here.
    if (server) {
        // The nodes made where the tree was read: the take drops them from the read items it
        // empties, and a list's node names every task. They are freed on the queue.
        ZKTreeItemSnapshot::Ptr nodes = server->snapshot();
        configureRootItemConfigurationWithBlock([&] { configureItemWithServerVersion(*exchange->run->local, *server); });
        cache_.prepare([nodes = std::move(nodes)]() mutable -> std::function<void()> {
            nodes.reset();
            return nullptr;
        });
    }
    storeTaken(exchange);
}

// A take into a tree that holds items configures every item of it: it runs on a copy of the live
// tree on the cache's queue, as a merge does, and this thread only brings the live tree to the
// result. An edit made meanwhile is newer than both sides: the result is then merged with the live
// tree as it is, the copy taken from as the base, and goes up.
void ZKTreeItemNetworkStorage::prepareTake(const ExchangePtr& exchange, ZKTreeItemPtr server) {
    auto merging = std::make_shared<Merging>();
    merging->version = std::move(server);
    merging->local = exchange->run->local->snapshot();
    merging->taking = true;
    auto prepared = guarded(exchange->run, [this, exchange, merging] { mergePrepared(exchange, merging, true); });
    cache_.prepare([this, merging, prepared = std::move(prepared)]() -> std::function<void()> {
        Merging& m = *merging;
        changeFrozenCopy(m, [&](ZKTreeItem& mine) { configureItemWithServerVersion(mine, *m.version); });
        m.version.reset();
        return prepared;
    });
}

void ZKTreeItemNetworkStorage::storeTaken(const ExchangePtr& exchange) {
    Run& run = *exchange->run;
    // The sync ends before the delegate hears of the new tree; the numbers saying that this device
    // holds the copy are stored only once both copies are.
    // One snapshot is both stores' tree: edits made meanwhile stay local changes.
    ZKTreeItemSnapshot::Ptr snapshot = run.local->snapshot();
    run.baseCopiedAt = changeCount_;
    storeCopies(exchange->run, snapshot, snapshot, true, [this, exchange](bool stored) {
        if (stored) {
            exchange->loaded();
        } else {
            exchange->run->ended = true;
            syncFinishedWithSucceeded(false);
        }
        if (delegate_) delegate_->treeItemNetworkStorageDidUpdate(*this);
    });
}

void ZKTreeItemNetworkStorage::merge(const ExchangePtr& exchange, ZKTreeItemPtr base, bool newVersion) {
    ZKTreeItemPtr server = std::move(exchange->server);
    // An unreadable server copy counts as none: the local tree goes up over an empty merge base.
    if (!server) return upload(exchange, newVersion, newVersion, emptyMainItem()->snapshot());
    // The trees read for the merge are freed on the queue with the merge's work.
    exchange->base.reset();
    exchange->backup.reset();
    auto merging = std::make_shared<Merging>();
    merging->version = std::move(server);
    merging->base = std::move(base);
    prepareMerge(exchange, merging, newVersion);
}

// The merge runs on a copy of the live tree on the cache's queue; this thread only brings the live
// tree to the result. The copy is made from a snapshot, so an edit made while the merge runs shows
// as a live tree that is no longer the one frozen: the edit is newer than both sides, so the result
// is merged again with the tree as it is then (the copy merged before as the base), until a result
// finds the tree as it was frozen.
void ZKTreeItemNetworkStorage::prepareMerge(const ExchangePtr& exchange, const std::shared_ptr<Merging>& merging,
                                            bool newVersion) {
    merging->previous = std::exchange(merging->local, exchange->run->local->snapshot());
    auto prepared = guarded(exchange->run, [this, exchange, merging, newVersion] {
        mergePrepared(exchange, merging, newVersion);
    });
    cache_.prepare([this, merging, prepared = std::move(prepared)]() -> std::function<void()> {
        Merging& m = *merging;
        if (m.previous) m.base = cache_.treeOfSnapshot(*m.previous);
        changeFrozenCopy(m, [&](ZKTreeItem& mine) {
            configureItemUsingMerge(mine, *m.version, m.base.get());
            // The server tree as merged is what this device and the server share once it is up.
            if (!m.serverCopy) m.serverCopy = m.version->snapshot();
        });
        m.version.reset();
        m.base.reset();
        return prepared;
    });
}

void ZKTreeItemNetworkStorage::changeFrozenCopy(Merging& m, const std::function<void(ZKTreeItem&)>& change) const {
    ZKTreeItemPtr mine = cache_.treeOfSnapshot(*m.local);
    // A server copy the change cannot take fails the sync before the live tree is touched.
    try {
        if (mine) {
            const ZKTreeItemPtr before = mine->copy();
            change(*mine);
            m.changes.emplace(*before, *mine, m.local.get());
        }
    } catch (const std::exception& failure) {
        ZKLog::log("SYNC::The server copy could not be merged: %s", failure.what());
        mine.reset();
        m.changes.reset();
    }
    m.result = std::move(mine);
}

void ZKTreeItemNetworkStorage::mergePrepared(const ExchangePtr& exchange, const std::shared_ptr<Merging>& merging,
                                             bool newVersion) {
    Merging& m = *merging;
    ZKTreeItem& local = *exchange->run->local;
    if (!m.result) {
        ZKLog::log("SYNC::The live tree could not be copied for the merge");
        exchange->run->ended = true;
        return syncFinishedWithSucceeded(false);
    }
    if (local.snapshot() == m.local) {
        configureRootItemConfigurationWithBlock([&] { m.changes->applyTo(local, *m.result); });
    } else if (++m.rounds < kMergeRounds) {
        m.taking = false;
        m.version = std::move(m.result);
        return prepareMerge(exchange, merging, newVersion);
    } else {
        // Edited again during every round: merged here at last, the last result as the other side.
        ZKTreeItemPtr before = cache_.treeOfSnapshot(*m.local);
        configureRootItemConfigurationWithBlock([&] { configureItemUsingMerge(local, *m.result, before.get()); });
    }
    // The copy, the snapshots only this merge holds and the nodes the apply left unused are freed
    // on the queue.
    cache_.prepare([result = std::move(m.result), local = std::move(m.local), previous = std::move(m.previous),
                    changes = std::exchange(m.changes, std::nullopt)]() mutable -> std::function<void()> {
        result.reset();
        local.reset();
        previous.reset();
        changes.reset();
        return nullptr;
    });
    if (m.taking) return storeTaken(exchange);
    // Until the upload lands, the copy just merged in is what this device and the server share, so
    // a failed upload leaves only the local edits as changes. Without those copies nothing goes up:
    // the next sync merges again.
    // The merged tree is written, then goes up: encoded once while nothing changes it.
    ZKSyncDataCache::EncodedSnapshot merged;
    if (ZKTreeItemPtr live = item()) merged = live->snapshot();
    storeCopies(exchange->run, merged, std::move(m.serverCopy), newVersion,
                [this, exchange, newVersion, merged](bool stored) {
                    if (!stored) {
                        exchange->run->ended = true;
                        syncFinishedWithSucceeded(false);
                    }
                    if (delegate_) delegate_->treeItemNetworkStorageDidUpdate(*this);
                    if (stored) upload(exchange, newVersion, false, nullptr, merged);
                });
}

void ZKTreeItemNetworkStorage::askMergeOption(const ExchangePtr& exchange) {
    AlertPort* port = AlertPort::shared();
    if (!port) {
        exchange->run->ended = true;
        return syncFinishedWithSucceeded(false);
    }
    AlertPort::Alert alert{
        {},
        localized("What data do you want to use?"),
        localized("The data on this device differs from the data stored on the server side. "
                  "Please choose what data do you want to use across all your devices and the "
                  "server side. Other data will be replaced by the selected one."),
        {localized("Sync using Server Data"), localized("Sync using Local Data"), localized("Logout")},
        AlertPort::Style::Informational};
    // The answer acts on this sync only while it is still the current one.
    port->show(alert, [this, exchange](int button) {
        guarded(exchange->run, [this, exchange, button] {
            if (button == 0) return take(exchange);
            if (button == 1) return upload(exchange, true, true);
            exchange->run->ended = true;
            syncFinishedWithSucceeded(false);
            logIntoFile("Logout on Cancel on ask merge option");
            logOut();
        })();
    });
}

// ---- Local copies -------------------------------------------------------------------------------

void ZKTreeItemNetworkStorage::storeCopies(const std::shared_ptr<Run>& run,
                                           ZKSyncDataCache::EncodedSnapshot workingCopy,
                                           ZKSyncDataCache::EncodedSnapshot mergeBase, bool replacingBackup,
                                           std::function<void(bool)> done) {
    if (!workingCopy.snapshot())
        if (ZKTreeItemPtr live = item()) workingCopy = live->snapshot();
    // The merge base's handle may hold the bytes already (the upload's): the same tree shares them.
    if (workingCopy.snapshot() == mergeBase.snapshot()) workingCopy = mergeBase;
    // The working copy first: a crash between the two leaves the merge base's changes as local
    // ones, which the next sync merges, never a merge base ahead of the working copy, whose
    // older tree the next sync would then take for local edits that undo the other devices'.
    // Each step goes on only while the sync is current; else it ends failed.
    storeWorkingCopy(
        [this, run, mergeBase = std::move(mergeBase), replacingBackup,
         done = std::move(done)](const std::optional<ZKError>& error) mutable {
            guarded(run, [&, this] {
                if (error) return done(false);
                const std::optional<std::uint64_t> copiedAt = std::exchange(run->baseCopiedAt, std::nullopt);
                // Handed over: the queue frees a whole tree's snapshot once it is written.
                cache_.setLastLoadedItem(std::move(mergeBase), replacingBackup, [this, run, done, copiedAt,
                                                                     generation = cache_.mergeBaseGeneration() + 1](
                                                                        const std::optional<ZKError>& error) {
                    if (error) ZKLog::log("SAVE::Merge base not saved: %s", error->message.c_str());
                    // A stored copy of the live tree holds no changes against it while the count holds.
                    if (!error && copiedAt && generation == cache_.mergeBaseGeneration())
                        lastLocalChanges_ = {run->local, generation, *copiedAt, false, true};
                    guarded(run, [done, stored = !error] { done(stored); })();
                });
            })();
        },
        std::move(workingCopy));
}

void ZKTreeItemNetworkStorage::storeWorkingCopy(std::function<void(const std::optional<ZKError>&)> done,
                                                ZKSyncDataCache::EncodedSnapshot snapshot) {
    ZKTreeItemPtr live = item();
    if (!live) {
        if (done) done(std::nullopt);
        return;
    }
    // Until the working copy is read the live tree is not the user's data: written, it would
    // replace the file with an empty tree. Its changes stay counted for the first save after.
    if (loadUnderWay()) {
        ZKLog::log("SAVE::Not saved to sandbox before it was read");
        if (done) done(ZKError{"ZKTreeItemNetworkStorage", EAGAIN, "The working copy is not read yet"});
        return;
    }
    // Counted as stored at once, so that no second save starts while this one is written.
    storedChangeCount_ = changeCount_;
    auto stored = [this, alive = std::weak_ptr(alive_), store = ++stores_, done](const std::optional<ZKError>& error) {
        if (!alive.lock()) return;
        if (error) {
            // The next change, sync or quit writes again, unless a later store already holds them.
            if (stores_ == store) {
                storedChangeCount_ = kStoreFailed;
                saveFailed(*error);
            } else {
                ZKLog::log("SAVE::Not saved to sandbox, since stored anew: %s", error->message.c_str());
            }
        } else {
            saveFailureShown_ = false;
            ZKLog::log("SAVE::Saved to sandbox");
        }
        if (done) done(error);
    };
    if (!snapshot.snapshot()) snapshot = live->snapshot();
    cache_.saveSandboxItem(std::move(snapshot), std::move(stored));
}

void ZKTreeItemNetworkStorage::saveToSandboxWithCompletionBlock(const std::function<void()>& completion) {
    storeWorkingCopy([completion](const std::optional<ZKError>&) {
        if (completion) completion();
    });
}

void ZKTreeItemNetworkStorage::saveAndWait() {
    cache_.waitForWrites();
    ZKTreeItemPtr live = item();
    if (!live || loadUnderWay() || (!cache_.lastQueuedWriteFailed() && !hasUserActionsAfterSandBoxItem())) return;
    const std::uint64_t count = changeCount_;
    ++stores_;
    if (auto error = cache_.setSandboxItem(live)) {
        storedChangeCount_ = kStoreFailed;
        saveFailed(*error);
        return;
    }
    saveFailureShown_ = false;
    storedChangeCount_ = count;
}

void ZKTreeItemNetworkStorage::saveFailed(const ZKError& error) {
    ZKLog::log("SAVE::Not saved to sandbox: %s", error.message.c_str());
    // Once until a save succeeds again: a full disk fails every change. A copy open read-only was
    // announced as such when it was read.
    if (saveFailureShown_ || cache_.isReadOnly()) return;
    saveFailureShown_ = true;
    showWarning(localized("Your changes could not be saved"), folder_ + ": " + error.message);
}

void ZKTreeItemNetworkStorage::configureRootItemConfigurationWithBlock(const std::function<void()>& block) {
    struct Configuring {
        bool& flag;
        ~Configuring() { flag = false; }
    } configuring{isItemConfiguring_ = true};
    block();
}

bool ZKTreeItemNetworkStorage::isStorageEmpty() {
    ZKTreeItemPtr live = item();
    return !live || !live->hasUserActionAfterBaseVersion(emptyMainItem().get());
}

void ZKTreeItemNetworkStorage::loadFromSandbox() {
    const long current = StorageNames::kCurrentVersion;
    if (!isLogin() || hasSandboxStorageVersion(current) || !hasSandboxStorageVersion(current - 1))
        return loadDataFromSandBox();
    // First start after the storage version changed: the server copy of the current version.
    lockAccessToServer_ = true;
    auto fallBack = [this, alive = std::weak_ptr(alive_)] {
        if (alive.lock()) loadDataFromSandBox();
    };
    serverSide_->allDataLoadData(
        [this, alive = std::weak_ptr(alive_), generation = serverSide_->sessionGeneration(),
         fallBack](std::optional<Value::Data> data, std::uint64_t) {
            if (!alive.lock()) return;
            if (!data || generation != serverSide_->sessionGeneration() ||
                ZKTreeItemDictionary::dataVersionNumber(*data) != StorageNames::kCurrentVersion)
                return fallBack();
            cache_.unarchive(std::make_shared<const Value::Data>(std::move(*data)),
                             [this, generation, fallBack](ZKTreeItemPtr server, std::exception_ptr failure) {
                                 ZKTreeItemPtr live = item();
                                 if (failure || !server || !live ||
                                     generation != serverSide_->sessionGeneration())
                                     return fallBack();
                                 configureRootItemConfigurationWithBlock([&] { live->configureWithItem(*server); });
                                 // Not in the working copy yet: the next sync's end or the quit writes it.
                                 itemDidChange();
                                 if (delegate_) delegate_->treeItemNetworkStorageDidUpdate(*this);
                                 cache_.setLastLoadedItem(std::move(server), true);
                                 localLoadEnded();
                             });
        },
        fallBack, [fallBack](const ZKError&) { fallBack(); });
}

void ZKTreeItemNetworkStorage::loadDataFromSandBox() {
    // No sync until the live tree holds the working copy: it would go up as this device's data.
    lockAccessToServer_ = true;
    cache_.loadSandboxItem([this](ZKTreeItemPtr stored, bool fromFile) {
        ZKTreeItemPtr live = item();
        const bool first = !didLoadFromLocalStorage_;
        // The first load of a run always counts as changed, and compares nothing.
        const bool changed = first || !live || !live->isEqual(*stored);
        if (live && changed)
            configureRootItemConfigurationWithBlock([&] {
                // Nothing holds the items of the tree made before the first load, so a tree read
                // is taken rather than copied (a new one's items never ran their configuration
                // hooks, which the copy runs); later loads keep the items others hold.
                first && fromFile ? ZKTreeItemTakeOver::takeOverTree(*live, *stored)
                                  : live->configureWithItem(*stored);
            });
        // The live tree now holds what the working copy holds.
        storedChangeCount_ = changeCount_;
        localLoadEnded();
        if (changed && delegate_) delegate_->treeItemNetworkStorageDidUpdate(*this);
    });
}

void ZKTreeItemNetworkStorage::localLoadEnded() {
    didLoadFromLocalStorage_ = true;
    lockAccessToServer_ = false;
    if (std::exchange(syncAfterLoad_, false)) synchronize();
}

void ZKTreeItemNetworkStorage::filesDidUpdate() {
    loadFromSandbox();
    if (delegate_) delegate_->treeItemNetworkStorageDidUpdate(*this);
}

// ---- File names -----------------------------------------------------------------------------------

bool ZKTreeItemNetworkStorage::fileExists(const std::string& name) const {
    return PlistFile::doesPlistWithFileNameExist(name, folder_);
}

std::size_t ZKTreeItemNetworkStorage::largestFileBytes() const {
    const std::int64_t set = defaults_.integerForKey(kLargestFileBytesKey);
    return set > 0 ? std::size_t(set) : kDefaultLargestFileBytes;
}

bool ZKTreeItemNetworkStorage::hasSandboxStorageVersion(long version) const {
    return fileExists(StorageNames::fileNameWithType(0, version));
}

bool ZKTreeItemNetworkStorage::hasLastLoadedVersion(long version) const {
    return fileExists(StorageNames::fileNameWithType(1, version));
}

std::string ZKTreeItemNetworkStorage::sandboxItemFileNameForSave(bool forSave) const {
    const long current = StorageNames::kCurrentVersion;
    if (forSave) return StorageNames::fileNameWithType(0, current);
    for (long version = current; version >= 2; --version)
        if (hasSandboxStorageVersion(version)) return StorageNames::fileNameWithType(0, version);
    return StorageNames::fileNameWithType(0);
}

std::string ZKTreeItemNetworkStorage::lastLoadedItemFileNameForSave(bool forSave) const {
    const long current = StorageNames::kCurrentVersion;
    const std::string identifier = serverSide_->serverSideIdentifier();
    const std::string suffix = identifier.empty() ? "" : "." + identifier;
    if (forSave) return StorageNames::fileNameWithType(1, current, suffix);
    // Versions 3 and up carry the server side's suffix, version 2 never did.
    for (long version = current; version >= 3; --version)
        if (std::string name = StorageNames::fileNameWithType(1, version, suffix); fileExists(name))
            return name;
    if (hasLastLoadedVersion(2)) return StorageNames::fileNameWithType(1, 2);
    return StorageNames::fileNameWithType(1);
}

// ---- Cache conditions -----------------------------------------------------------------------------

void ZKTreeItemNetworkStorage::syncDataCacheDidFailLoadingHadOlderStorage(bool hadOlderStorage) {
    if (hadOlderStorage || !isLogin()) return;
    showOKAlert("Local data storage is broken",
                "This device has no backups. Please, log in to the device, where "
                "the backups are available to restore your data.");
    logIntoFile("Logout on local data storage is broken message");
    logOut();
}

void ZKTreeItemNetworkStorage::syncDataCacheDidOpenNewerStorage(const std::string& message) {
    showOKAlert("Your data was saved by a newer version of Trellune Pro", message);
}

void ZKTreeItemNetworkStorage::syncDataCacheHasNotLastVersion() {
    if (!isLogin()) return;
    showOKAlert("Please update the app on all your other devices.",
                "To keep your data synced across devices, please update \u201cTrellune\u201d and "
                "\u201cCorvalis\u201d apps to the latest versions on all your other devices.");
}

// ---- Hooks --------------------------------------------------------------------------------------

void ZKTreeItemNetworkStorage::configureItemWithServerVersion(ZKTreeItem& item, ZKTreeItem& server) const {
    // Where the live tree holds no children (a new device's record containers), the server tree's
    // are taken rather than copied; the items others hold stay.
    ZKTreeItemTakeOver::takeOverMatching(item, server);
}

void ZKTreeItemNetworkStorage::configureItemUsingMerge(ZKTreeItem& item, ZKTreeItem& server,
                                                       ZKTreeItem* base) const {
    item.configureTreeItemWithVersionUsingBase(server, base, ZKTreeItem::mergeOption());
}
