#pragma once

#include "platform/foundation/KeyValueStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "sync/CloudBlob.h"
#include "sync/ZKAWSStorage.h"
#include "sync/ZKAbstractServerSide.h"

#include <memory>
#include <optional>
#include <string>

class SerialQueue;

// The server side the application syncs through: the whole data tree as one blob,
// "pomodoroStorage4", in the account's folder of the object store (cloud-blob-format.md), and the
// account operations through the account client. Main thread only; the client answers there.
//
// `entityTag` ("syncEntityTagKey") and `lastSyncTimeStamp` ("syncTimeStampKey", both in this
// device's user defaults) name the blob as last uploaded or downloaded here: downloads ask only for
// a blob with another tag. What an exchange learns of the blob is kept in memory and stored only
// with the sync numbers, once the engine has stored its copies: a blob that does not decode, or a
// sync that crashes or fails before its copies are written, leaves the older tag, so the blob is
// fetched again. After an upload, the blob counts as seen only when a HEAD finds our own tag.
// After each upload the time also goes to the shared key-value store as "md_ts" ("%f").
//
// Uploads are conditional: only over the blob this exchange downloaded (If-Match), or where there
// is none (If-None-Match: *). A blob the store sent without a tag gets a plain write: nothing can
// make it conditional, and refusing it would keep this device from uploading ever again. A refusal
// fails the sync as "another device wrote first"; the next sync downloads and merges. A store that
// names the conditional header as not implemented (501), or answers 501 to two conditional writes
// in a row, gets plain writes and date-conditional downloads for the rest of the run; a single 501
// that names nothing (a proxy's) only fails its sync. A store that answers 501 to a download
// conditional on the tag gets date-conditional downloads for the rest of the run. Each is logged
// once.
//
// Answer code 16 from the account service (or the client's "ZKAWSNeedUpdate") logs out and offers
// the store page through the AlertPort.
class ZKAWSServerSide : public ZKAbstractServerSide {
  public:
    static constexpr const char* kSyncTimeStampKey = "syncTimeStampKey";
    static constexpr const char* kEntityTagKey = "syncEntityTagKey";
    static constexpr const char* kModificationTimeKey = "md_ts";
    static constexpr const char* kBlobName = "pomodoroStorage4";
    static constexpr const char* kProductName = "Trellune";
    static constexpr const char* kDidLoginNotification = "ZKAWSServerSideDidLogin";
    static constexpr const char* kDidSignupNotification = "ZKAWSServerSideDidSignup";
    static constexpr const char* kDidLogoutNotification = "ZKAWSServerSideDidLogout";

    // `defaults`: this device's domain; `keyValueStore` must outlive this object.
    ZKAWSServerSide(UserDefaults& defaults, std::shared_ptr<ZKAWSStorage> storage,
                    KeyValueStore& keyValueStore);
    ~ZKAWSServerSide() override;
    ZKAWSServerSide(const ZKAWSServerSide&) = delete;
    ZKAWSServerSide& operator=(const ZKAWSServerSide&) = delete;

    ZKAWSStorage& storage() const { return *storage_; }
    bool loadedPreviousVersion() const override { return loadedPreviousVersion_; }
    std::string serverSideIdentifier() const override { return "aws"; }
    double lastSyncTimeStamp() const { return lastSyncTimeStamp_; }
    void setLastSyncTimeStamp(double seconds);
    const std::string& entityTag() const { return entityTag_; }
    void setEntityTag(const std::string& tag);
    void resetSyncInfo() override;
    // The largest blob a download takes (CloudBlob::kMaxBlobBytes); tests lower it.
    void setMaxBlobBytes(std::size_t bytes) { maxBlobBytes_ = bytes; }

    // ---- Account ---------------------------------------------------------------------------------
    bool isLogin() const override { return storage_->isLoggedIn(); }
    std::string loginEmail() const override { return storage_->accountEmail().value_or(""); }
    std::string loginHash() const override { return storage_->accountHash().value_or(""); }
    std::string accountId() const override { return storage_->accountId().value_or(""); }
    void loginWithEmail(const std::string& email, const std::string& password,
                        Completion completion) override;
    void signUpWithEmail(const std::string& email, const std::string& userName, const std::string& password,
                         bool subscription, Completion completion) override;
    void changePasswordFrom(const std::string& oldPassword, const std::string& newPassword,
                            Completion completion) override;
    void resetPasswordWithEmail(const std::string& email, Completion completion) override;
    // On success also logs out.
    void deleteAccountWithCompletion(Completion completion) override;
    bool isPasswordValid(const std::string& password) override { return storage_->isPasswordValid(password); }
    void logOut() override;
    void logIntoFile(const std::string& text) override;
    // Logs in again with the stored e-mail and password hash.
    void reLogin();

    static bool isErrorDescribeUpdateNecessity(const ZKError& error) { return error.code == 16; }
    // The error of an operation refused because the app is too old: empty domain, code -1.
    static ZKError hasToUpdateError() { return ZKError{"", -1, ""}; }
    // Logs out and shows the update alert, later on the main thread.
    void hasToUpdateNotification();

    // ---- Transport -------------------------------------------------------------------------------
    void saveData(Data data, std::uint64_t version, Block completion, FailedBlock failed) override;
    using ZKAbstractServerSide::loadData;
    void loadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) override;
    void allDataLoadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) override;

  protected:
    void storeTransportMarkers() override;
    void fingerprintOf(std::shared_ptr<const Data> data, FingerprintBlock done) override;

  private:
    struct Download;
    void download(const std::shared_ptr<Download>& request, std::size_t nameIndex);
    void upload(std::shared_ptr<const std::string> blob, Block completion, FailedBlock failed);
    // The client's answer to an account operation, as the session's completion.
    ZKAWSStorage::Completion answer(Completion completion, std::function<void()> onSuccess = {});
    std::weak_ptr<char> alive() const { return alive_; }

    const std::shared_ptr<ZKAWSStorage> storage_;
    KeyValueStore& keyValueStore_;
    bool loadedPreviousVersion_ = false;
    double lastSyncTimeStamp_ = 0;
    std::string entityTag_;
    // The blob as the current exchange saw it, stored with the sync numbers.
    struct Seen {
        std::string entityTag;
        double timeStamp = 0;
    } seen_;
    // What the current exchange's upload may write over: the tag of the blob it loaded; empty, no
    // blob at all; none, a blob the store sent without a tag (a plain write).
    std::optional<std::string> writeOver_ = std::string();
    bool conditionalWrites_ = true;
    bool conditionalReads_ = true; // on the entity tag; else on the time
    int unexplainedRefusals_ = 0;  // conditional writes answered 501 in a row, no header named
    bool toldUntagged_ = false;
    std::size_t maxBlobBytes_ = CloudBlob::kMaxBlobBytes;
    NotificationCenter::Token needUpdateObserver_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    // Gzips uploads, gunzips downloads and takes fingerprints off the main thread.
    std::shared_ptr<SerialQueue> codec_;
};
