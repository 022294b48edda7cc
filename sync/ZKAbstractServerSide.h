#pragma once

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"
#include "sync/ZKNetworkUserSessionProtocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One sync exchange as the engine sees it.
class ZKSyncProtocol {
  public:
    using Data = Value::Data;
    using Block = std::function<void()>;
    using FailedBlock = std::function<void(const ZKError&)>;
    // The data is handed over: a transport moves it on rather than copying it.
    using SaveBlock = std::function<void(Data data, bool flag)>;
    // The server copy (none when there is none), the server state, and the three ways on. The
    // numbers that say what this device holds go to the engine with the sync's end (the blocks
    // below), which stores them once it has stored its copies, so a crash between leaves them
    // naming the older copy.
    using LoadCompletion = std::function<void(std::optional<Data> data, std::int64_t state,
                                              SaveBlock save, Block loaded, Block noActions)>;
    // A sync ended well: the engine stores the numbers with `storeNumbers` (empty when there are
    // none to store), together with its own markers.
    using EndedBlock = std::function<void(Block storeNumbers)>;
    // An upload landed: the engine stores its copies, then calls `storeNumbers`; without the
    // copies it never does.
    using SavedBlock = std::function<void(bool flag, Block storeNumbers)>;

    virtual ~ZKSyncProtocol() = default;
    // `fullLoad`: fetch the server copy even when it did not change since this device last saw it.
    virtual void syncWithLoadCompletionBlock(LoadCompletion loadCompletion, SavedBlock saveCompletion,
                                             EndedBlock loadingCompleted, EndedBlock noActions,
                                             FailedBlock failed, bool fullLoad) = 0;
};

// The transport a concrete server side supplies.
class ZKSyncProtectedProtocol {
  public:
    using Data = Value::Data;
    using Block = std::function<void()>;
    using FailedBlock = std::function<void(const ZKError&)>;
    using LoadedBlock = std::function<void(std::optional<Data> data, std::uint64_t version)>;

    virtual ~ZKSyncProtectedProtocol() = default;
    virtual void saveData(Data data, std::uint64_t version, Block completion, FailedBlock failed) = 0;
    virtual void loadData(LoadedBlock completion, FailedBlock failed) = 0;
    // With a way to say that nothing changed since this device last loaded.
    virtual void loadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) = 0;
    // The server copy even when it did not change.
    virtual void allDataLoadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) = 0;
};

// The server side of the sync engine without a transport: it turns a load into the server state
// (0 another version than this device last loaded or uploaded, 1 that version with other bytes,
// 2 unchanged or nothing to load, 3 a copy this device held before the one last loaded or
// uploaded: the server lost versions this device holds, 5 no copy at all), numbers uploads and
// keeps the two numbers in the user defaults ("versionNumber_zip", "dataHash_zip") as unsigned
// 64-bit values. An upload carries the version it replaces plus one; after states 3 and 5, the
// version last loaded or uploaded plus one. A missing copy is never recorded as held: only the
// upload that replaces it stores numbers.
//
// A lower version alone does not make a copy older: another history (an account made again under
// the same identity), a late plain write or a version number that wrapped also bring one. So the
// copies this device loaded or uploaded since the login are kept ("heldCopies_zip": [version,
// fingerprint] pairs, the newest last, at most kHeldCopiesKept), and only one of them is state 3.
//
// Every login, sign-up and sign-out starts a new session; blocks of an exchange begun in an
// earlier session store nothing.
class ZKAbstractServerSide : public ZKNetworkUserSessionProtocol,
                             public ZKSyncProtocol,
                             public ZKSyncProtectedProtocol {
  public:
    using Data = Value::Data;
    using Block = ZKSyncProtocol::Block;
    using FailedBlock = ZKSyncProtocol::FailedBlock;

    static constexpr std::uint64_t kNone = ~std::uint64_t(0);
    static constexpr std::int64_t kServerCopyIsOlder = 3;
    // Below this device's version but never held here (a restore of another device's copy, or
    // another history): nothing it lacks can be told deleted.
    static constexpr std::int64_t kServerCopyIsBehindUnknown = 4;
    // No copy under any name (a new account, or a store that lost it).
    static constexpr std::int64_t kNoServerCopy = 5;
    // Far more syncs than lie between a store's backups, in a few kilobytes of the defaults.
    static constexpr std::size_t kHeldCopiesKept = 200;

    explicit ZKAbstractServerSide(UserDefaults& defaults);

    std::uint64_t lastLoadedVersion() const { return lastLoadedVersion_; }
    void setLastLoadedVersion(std::uint64_t version);
    std::uint64_t lasLoadedServerDataHash() const { return lasLoadedServerDataHash_; }
    void setLasLoadedServerDataHash(std::uint64_t hash);
    // Whether this device loaded or uploaded that copy since the login.
    bool held(std::uint64_t version, std::uint64_t hash) const;
    // Both numbers to none, no copies held, and a new session. Subclasses extend it.
    virtual void resetSyncInfo();
    std::uint64_t sessionGeneration() const { return sessionGeneration_; }

    // The first 8 bytes of the SHA-256 of the bytes plus their length, wrapping; 0 for none.
    static std::uint64_t fingerprint(const std::optional<Data>& data);

    void syncWithLoadCompletionBlock(LoadCompletion loadCompletion, SavedBlock saveCompletion,
                                     EndedBlock loadingCompleted, EndedBlock noActions, FailedBlock failed,
                                     bool fullLoad) override;

    // Account defaults; a concrete server side does the work.
    bool isLogin() const override { return false; }
    std::string loginEmail() const override { return {}; }
    std::string loginHash() const override { return {}; }
    std::string accountId() const override { return loginEmail(); }
    void resetPasswordWithEmail(const std::string&, Completion) override {}
    void logOut() override { resetSyncInfo(); }
    void loginWithEmail(const std::string&, const std::string&, Completion) override { resetSyncInfo(); }
    void signUpWithEmail(const std::string&, const std::string&, const std::string&, bool,
                         Completion) override {
        resetSyncInfo();
    }
    void changePasswordFrom(const std::string&, const std::string&, Completion) override {}
    void logIntoFile(const std::string&) override {}
    // Whether the copy came from an older object name, which is then uploaded under the current one.
    virtual bool loadedPreviousVersion() const { return false; }
    // Names the merge-base files' suffix ("." and this); empty here.
    virtual std::string serverSideIdentifier() const { return {}; }

    // Transport defaults.
    void saveData(Data, std::uint64_t, Block, FailedBlock) override {}
    void loadData(LoadedBlock, FailedBlock) override {}
    void loadData(LoadedBlock completion, Block, FailedBlock failed) override {
        loadData(std::move(completion), std::move(failed));
    }
    void allDataLoadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) override {
        loadData(std::move(completion), std::move(nothingToLoad), std::move(failed));
    }

  protected:
    UserDefaults& defaults() const { return defaults_; }
    // Calls `done` on the main thread with the bytes' fingerprint, here at once; a transport with a
    // queue of its own takes it there. The bytes stay unchanged until then.
    using FingerprintBlock = std::function<void(std::uint64_t fingerprint)>;
    virtual void fingerprintOf(std::shared_ptr<const Data> data, FingerprintBlock done) { done(fingerprint(*data)); }
    // Stores what the transport learned of the copy the current exchange loaded or stored (the
    // cloud's entity tag and time), together with the two numbers.
    virtual void storeTransportMarkers() {}

  private:
    SaveBlock saveBlock(std::uint64_t replacing, SavedBlock saveCompletion, FailedBlock failed);
    void storeMarkers(std::uint64_t version, std::uint64_t hash);
    void storeHeldCopies();
    bool isSession(std::uint64_t generation) const { return generation == sessionGeneration_; }

    UserDefaults& defaults_;
    std::uint64_t lastLoadedVersion_ = 0;
    std::uint64_t lasLoadedServerDataHash_ = 0;
    std::uint64_t sessionGeneration_ = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> heldCopies_; // (version, fingerprint)
};
