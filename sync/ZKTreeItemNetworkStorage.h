#pragma once

#include "model/ZKTreeItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/ZKAbstractServerSide.h"
#include "sync/ZKNetworkUserSessionProtocol.h"
#include "sync/ZKSyncDataCache.h"
#include "util/Reachability.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class ZKTreeItemNetworkStorage;

// The tree kept in step: in the application, the root controller's root item.
class ZKTreeItemNetworkStorageDataSourse {
  public:
    virtual ~ZKTreeItemNetworkStorageDataSourse() = default;
    virtual ZKTreeItemPtr itemForUpdate(ZKTreeItemNetworkStorage& storage) = 0;
};

class ZKTreeItemNetworkStorageDelegate {
  public:
    virtual ~ZKTreeItemNetworkStorageDelegate() = default;
    // The live tree was replaced or merged from a loaded copy.
    virtual void treeItemNetworkStorageDidUpdate(ZKTreeItemNetworkStorage& storage) = 0;
    // The end of a failed sync and of every request that did not start one.
    virtual void treeItemFailedSync(ZKTreeItemNetworkStorage& storage) = 0;
    virtual void treeItemFinishSync(ZKTreeItemNetworkStorage& storage) = 0;
    virtual void treeItemStartSync(ZKTreeItemNetworkStorage&) {}
    virtual void treeItemUserDidLoginSignUp(ZKTreeItemNetworkStorage&) {}
    virtual void treeItemUserDidSignOut(ZKTreeItemNetworkStorage&) {}
};

// Whether the live tree holds nothing the user made.
class ZKNetworkStorageIsEmpty {
  public:
    virtual ~ZKNetworkStorageIsEmpty() = default;
    virtual bool isStorageEmpty() = 0;
};

// The sync engine: keeps the live tree in step with the local working copy and merge base
// (ZKSyncDataCache) and, while an account is logged in, with the server copy: every sync uploads
// the local tree, takes the server's, merges the two against the merge base, asks the user, or
// does nothing; a sync that finds no server copy at all uploads. It is also the user session.
// Main thread only; deferred work goes through the
// Scheduler, alerts through the AlertPort.
//
// The merge base is stored only once an upload succeeded, as the tree that was uploaded, so a
// failed upload is retried by the next sync and edits made during an upload stay local changes.
// What goes up is a snapshot of the live tree, encoded on the cache's queue, and that snapshot
// becomes the merge base: a sync after an edit neither encodes nor copies the tree on this thread,
// and while the merge base is the tree this device stored, the change count alone tells whether
// there is anything to upload. The server copy's tree (and the merge base, when a merge may need
// it) is read on the cache's queue before the sync decides, so the decision sees the live tree as
// it is once they are there: an edit made meanwhile counts as a local change and is merged.
// Every sync writes the working copy before the merge base, and the server side's numbers only
// after both, so that a crash at any write loses nothing: the next sync sees the older numbers and
// loads the server copy again. Until a first sync after a login completed, the server copy is
// loaded even when it did not change.
// The blocks of a sync begun before a login, sign-up or sign-out store nothing and end it failed.
class ZKTreeItemNetworkStorage : public ZKSyncDataCacheDataSource,
                                 public ZKSyncDataCacheDelegate,
                                 public ZKNetworkUserSessionProtocol,
                                 public ZKNetworkStorageIsEmpty {
  public:
    static constexpr const char* kDidSyncAfterLastLoginKey = "ZKTreeItemNetworkStorageDidSyncAfterLastLogin";
    static constexpr const char* kLastSaveUserActionDateKey =
        "ZKTreeItemNetworkStorageLastSaveUserActionDateKey";
    static constexpr const char* kFilesDidUpdateNotification = "ZKTreeItemFilesDidUpdate";
    static constexpr const char* kDisplayingStateDidChangeNotification = "ZKOsxAppDisplayingStateDidChange";
    static constexpr const char* kUserSessionStatusDidUpdateNotification =
        "ZKTreeItemNetworkStorageUserSessionStatusDidUpdate";
    static constexpr double kSynchronizationTimeInterval = 60;
    static constexpr double kSynchronizeDebounce = 0.1;
    static constexpr double kSynchronizeAfterLoginDelay = 2;

    // folder: where the local copies live; defaults: this device's user-defaults domain (the
    // server side keeps its numbers in the same one); mainTreeElementClass: the root's class.
    ZKTreeItemNetworkStorage(std::string folder, UserDefaults& defaults,
                             std::unique_ptr<ZKAbstractServerSide> serverSide,
                             const ZKTreeItemClass& mainTreeElementClass = ZKTreeItem::treeItemClass());
    ~ZKTreeItemNetworkStorage() override;
    ZKTreeItemNetworkStorage(const ZKTreeItemNetworkStorage&) = delete;
    ZKTreeItemNetworkStorage& operator=(const ZKTreeItemNetworkStorage&) = delete;

    // Setting the data source requests a sync. Both are non-owning; clear them before they go.
    void setDataSource(ZKTreeItemNetworkStorageDataSourse* dataSource);
    void setDelegate(ZKTreeItemNetworkStorageDelegate* delegate) { delegate_ = delegate; }
    ZKTreeItemPtr item();
    ZKAbstractServerSide& serverSide() { return *serverSide_; }
    ZKSyncDataCache& syncDataCache() { return cache_; }

    // ---- Syncing --------------------------------------------------------------------------------
    // Debounced: one synchronizeNow 0.1 s after the last request.
    void synchronize();
    void synchronizeNow();
    void syncItem(const ZKTreeItemPtr& item);
    int state() const { return state_; }
    double autoSynchronizationDelay() const { return autoSynchronizationDelay_; }
    // A new repeating timer when the value changes; 0 stops it.
    void setAutoSynchronizationDelay(double seconds);
    bool didSyncAfterLastLogin();
    void setDidSyncAfterLastLogin(bool value);
    bool didLoadFromLocalStorage() const { return didLoadFromLocalStorage_; }
    bool isItemConfiguring() const { return isItemConfiguring_; }

    // ---- Local copies ---------------------------------------------------------------------------
    // Fills the live tree from the working copy (or, on the first start after the storage version
    // changed, from the server copy), read on the cache's queue: the tree arrives on the main
    // thread later, with the delegate's update. Until it arrives nothing is stored and a sync
    // waits for it.
    void loadFromSandbox();
    // Hands a copy of the live tree to the cache's background writer and returns; the completion
    // comes on the main thread once the file is written or the write failed.
    void saveToSandboxWithCompletionBlock(const std::function<void()>& completion);
    void saveNow() { saveToSandboxWithCompletionBlock({}); }
    // The quit's last write, on this thread once the writer is done: no loop runs a completion any
    // more, so what is not stored yet (or what the writer failed to store) is written and judged here.
    void saveAndWait();
    // The live tree changed (its owner relays the model's announcements). Counted, so that deciding
    // whether the working copy needs writing never compares whole trees.
    void itemDidChange() { ++changeCount_; }
    // Whether the live tree changed since its last store in the working copy, or that store failed.
    bool hasUserActionsAfterSandBoxItem() const { return changeCount_ != storedChangeCount_; }
    // Blocks until the local copies handed to the background writer are on disk; the quit's last step.
    void waitForWrites() { cache_.waitForWrites(); }
    void filesDidUpdate();
    bool isStorageEmpty() override;
    void saveLastSaveOrLoadUserActionDate();
    double timeIntervalFromLastSaveOrLoad() const;

    // ---- User session ---------------------------------------------------------------------------
    bool isLogin() const override { return serverSide_->isLogin(); }
    std::string loginEmail() const override { return serverSide_->loginEmail(); }
    std::string loginHash() const override { return serverSide_->loginHash(); }
    std::string accountId() const override { return serverSide_->accountId(); }
    void logIntoFile(const std::string& text) override { serverSide_->logIntoFile(text); }
    void loginWithEmail(const std::string& email, const std::string& password,
                        Completion completion) override;
    void signUpWithEmail(const std::string& email, const std::string& userName, const std::string& password,
                         bool subscription, Completion completion) override;
    void resetPasswordWithEmail(const std::string& email, Completion completion) override;
    void changePasswordFrom(const std::string& oldPassword, const std::string& newPassword,
                            Completion completion) override;
    void logOut() override;
    // The first failing rule's error (domain: the message, code -1); none when the input passes.
    static std::optional<ZKError> errorOfValidateEmail(const std::string& email, const std::string& password);
    // Whether an e-mail or password is longer than the account accepts (over 250 UTF-16 units).
    static bool isTooLongForAccount(std::string_view text);

    // ---- Cache data source and delegate ---------------------------------------------------------
    const ZKTreeItemClass& mainTreeElementClass() const override { return mainTreeElementClass_; }
    std::string sandboxItemFileNameForSave(bool forSave) const override;
    std::string lastLoadedItemFileNameForSave(bool forSave) const override;
    std::string savePath() const override { return folder_; }
    bool hasSandboxStorageVersion(long version) const override;
    // The defaults' kLargestFileBytesKey when it is positive, else kDefaultLargestFileBytes.
    std::size_t largestFileBytes() const override;
    static constexpr const char* kLargestFileBytesKey = "largestDataFileBytes";
    static constexpr std::size_t kDefaultLargestFileBytes = std::size_t(1) << 30;
    bool hasLastLoadedVersion(long version) const;
    void syncDataCacheDidFailLoadingHadOlderStorage(bool hadOlderStorage) override;
    void syncDataCacheHasNotLastVersion() override;
    void syncDataCacheDidOpenNewerStorage(const std::string& message) override;

  protected:
    // The sign-out's steps after the server side's: the merge base goes, and the sign-out is announced.
    void serverSideDidLogOut();
    // Hooks of a subclass (the application keeps some settings per device across them).
    virtual ZKTreeItemPtr emptyMainItem() const { return mainTreeElementClass_.create(); }
    // The live item takes the server tree, which is given up to it.
    virtual void configureItemWithServerVersion(ZKTreeItem& item, ZKTreeItem& server) const;
    virtual void configureItemUsingMerge(ZKTreeItem& item, ZKTreeItem& server, ZKTreeItem* base) const;
    // Runs a change the engine makes to the live tree (a load, a take, a merge's apply); a subclass
    // may bracket it, but must run the block once.
    virtual void configureRootItemConfigurationWithBlock(const std::function<void()>& block);

  private:
    struct Run;
    struct Exchange;
    using ExchangePtr = std::shared_ptr<Exchange>;

    // Reads the server copy's tree off this thread when the decision may need it, then decides.
    void prepare(const ExchangePtr& exchange, std::optional<Value::Data> data, std::int64_t serverState);
    // One sync's decision, given the server's answer.
    void decide(const ExchangePtr& exchange, std::int64_t serverState);
    // Whether the live tree holds changes against the merge base `base` (null: there is none),
    // which only a comparison reads, when the change count cannot tell.
    bool hasLocalChanges(const ZKTreeItemPtr& local, const ZKTreeItemPtr& base);
    // The answer from the change count alone; none when only a comparison tells.
    std::optional<bool> localChangesByCount(const ZKTreeItemPtr& local) const;
    // Once the server has it, mergeBase (none: the local tree as uploaded) becomes the merge base.
    // `stored`: the live tree as this sync just stored it, whose bytes go up if it is still the tree.
    void upload(const ExchangePtr& exchange, bool newVersion, bool replacingBackup,
                ZKTreeItemSnapshot::Ptr mergeBase = nullptr, ZKSyncDataCache::EncodedSnapshot stored = {});
    void take(const ExchangePtr& exchange);
    struct Merging;
    void prepareTake(const ExchangePtr& exchange, ZKTreeItemPtr server);
    // Stores the live tree, which holds the server copy now, as both copies; nothing goes up.
    void storeTaken(const ExchangePtr& exchange);
    // A round of edits during the merge's preparation is merged again off this thread; after that
    // many, on it.
    static constexpr int kMergeRounds = 3;
    void merge(const ExchangePtr& exchange, ZKTreeItemPtr base, bool newVersion);
    void prepareMerge(const ExchangePtr& exchange, const std::shared_ptr<Merging>& merging, bool newVersion);
    void mergePrepared(const ExchangePtr& exchange, const std::shared_ptr<Merging>& merging, bool newVersion);
    // On the cache's queue: the live tree as the merging froze it, built apart and changed by
    // `change`, becomes its result, with what the change did.
    void changeFrozenCopy(Merging& merging, const std::function<void(ZKTreeItem&)>& change) const;
    void askMergeOption(const ExchangePtr& exchange);
    // The working copy (none: a snapshot of the live tree taken now), then the merge base, on the
    // cache's queue; `done` answers on the main thread whether both are on disk, only while the
    // sync is current. One snapshot in both is encoded once.
    void storeCopies(const std::shared_ptr<Run>& run, ZKSyncDataCache::EncodedSnapshot workingCopy,
                     ZKSyncDataCache::EncodedSnapshot mergeBase, bool replacingBackup,
                     std::function<void(bool)> done);
    // Hands the snapshot (none: one of the live tree taken now) to the cache's writer; `done`
    // comes with the write's error.
    void storeWorkingCopy(std::function<void(const std::optional<ZKError>&)> done,
                          ZKSyncDataCache::EncodedSnapshot snapshot = {});
    void saveFailed(const ZKError& error);
    bool versionGateFires(const Value::Data& data) const;
    bool isCurrent(const Run& run) const;
    // Blocks that run only while the engine and its sync are current; else they end it failed.
    std::function<void()> guarded(const std::shared_ptr<Run>& run, std::function<void()> block);

    // `storeNumbers`: the server side's markers of the copy this device now holds, stored with the
    // engine's own in one save of the defaults once the delegate heard of the end.
    void syncFinishedWithSucceeded(bool ok, ZKSyncProtocol::Block storeNumbers = {});
    void syncFinishedWithSucceeded(bool ok, bool needSaveToLocalStorage, bool wasSyncExactlyStarted,
                                   const ZKSyncProtocol::Block& storeNumbers = {});
    void syncFailedBeforeSyncWasStarted();
    void loadDataFromSandBox();
    // While the live tree waits for a copy to fill it, syncs and stores of the working copy wait.
    bool loadUnderWay() const { return lockAccessToServer_; }
    // The live tree holds a loaded copy: stores and syncs may run.
    void localLoadEnded();
    bool fileExists(const std::string& name) const;
    void signInBegan();
    void userDidSignInValid();
    void userDidSignOut();
    // Runs the server side's account call and, on success, prepares the first sync.
    Completion signInCompletion(Completion completion);

    const std::string folder_;
    UserDefaults& defaults_;
    std::unique_ptr<ZKAbstractServerSide> serverSide_;
    const ZKTreeItemClass& mainTreeElementClass_;
    ZKSyncDataCache cache_;
    std::unique_ptr<Reachability> reachability_;
    ZKTreeItemNetworkStorageDataSourse* dataSource_ = nullptr;
    ZKTreeItemNetworkStorageDelegate* delegate_ = nullptr;
    // Expires with the engine: deferred work and the server side's answers check it.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    bool lockAccessToServer_ = false;
    bool didLoadFromLocalStorage_ = false;
    bool syncAfterLoad_ = false; // a sync was asked for while a load held them back
    bool isItemConfiguring_ = false;
    int state_ = 0;
    // Changes of the live tree, and the count its working copy holds (or is being written with).
    static constexpr std::uint64_t kStoreFailed = ~std::uint64_t(0);
    std::uint64_t changeCount_ = 0;
    std::uint64_t storedChangeCount_ = 0;
    std::uint64_t stores_ = 0; // stores of the working copy begun, so a late answer knows it was overtaken
    bool saveFailureShown_ = false;
    // The last comparison of the live tree with the merge base (or a merge base stored as a copy of
    // it), and what it was made on: unchanged, the merge base holds the live tree as at that count.
    struct LocalChanges {
        std::weak_ptr<ZKTreeItem> local;
        std::uint64_t base = 0; // the cache's merge-base generation
        std::uint64_t changeCount = 0;
        bool changed = false;
        bool known = false;
    } lastLocalChanges_;
    double autoSynchronizationDelay_ = 0;
    CancelHandle timer_;
    std::optional<CancelHandle> pendingSynchronize_;
    NotificationCenter::Token filesObserver_ = 0;
    NotificationCenter::Token displayObserver_ = 0;
};
