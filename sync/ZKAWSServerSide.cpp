#include "sync/ZKAWSServerSide.h"

#include "platform/cloud/AWSDates.h"
#include "platform/cloud/AWSS3CPPTransferUtility.h"
#include "platform/cloud/ZKAWSErrorDomain.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/Workspace.h"
#include "platform/foundation/ZKLog.h"
#include "services/ZKAppStoreLinksManager.h"
#include "sync/CloudBlob.h"

#include <array>
#include <cstdio>

namespace {

// Read newest first when the newer one does not exist; only the first is ever written.
const std::array<const char*, 4> kBlobNames = {ZKAWSServerSide::kBlobName, "pomodoroStorage3",
                                               "pomodoroStorage2", "pomodoroStorage"};
constexpr long kNoSuchObject = 14;
// The account client's own code for it; here the session an upload was encoded for has ended.
constexpr long kNotLoggedIn = 5;

std::string localized(const std::string& key) {
    return Bundle::main().localizedString(key);
}

// What an upload may write over, from the tag a copy came with: a copy the store sent untagged
// can only be written over plainly (no tag to make the write conditional on).
std::optional<std::string> writeOverCopyTagged(const std::string& tag) {
    if (tag.empty()) return std::nullopt;
    return tag;
}

bool isOurs(const std::optional<ZKError>& error, long code) {
    return error && error->domain == ZKAWSErrorDomain && error->code == code;
}

std::string formattedTimeStamp(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", seconds);
    return text;
}

} // namespace

// One download: the blocks of the exchange and whether it is conditional on the time stamp.
struct ZKAWSServerSide::Download {
    LoadedBlock completion;
    Block nothingToLoad;
    FailedBlock failed;
    bool conditional = true;
    std::uint64_t generation = 0;
};

ZKAWSServerSide::ZKAWSServerSide(UserDefaults& defaults, std::shared_ptr<ZKAWSStorage> storage,
                                 KeyValueStore& keyValueStore)
    : ZKAbstractServerSide(defaults), storage_(std::move(storage)), keyValueStore_(keyValueStore),
      lastSyncTimeStamp_(defaults.objectForKey(kSyncTimeStampKey).toDouble()),
      entityTag_(defaults.stringForKey(kEntityTagKey).value_or("")),
      codec_(SerialQueue::create("trellune-cloud-blob")) {
    storage_->setProductName(kProductName);
    // Only our own client's notice: another client's account is not ours to log out.
    needUpdateObserver_ = NotificationCenter::defaultCenter().addObserver(
        "ZKAWSNeedUpdate", storage_.get(), [this](const Notification&) { hasToUpdateNotification(); });
}

ZKAWSServerSide::~ZKAWSServerSide() {
    NotificationCenter::defaultCenter().removeObserver(needUpdateObserver_);
}

void ZKAWSServerSide::setLastSyncTimeStamp(double seconds) {
    lastSyncTimeStamp_ = seconds;
    defaults().setObjectForKey(Value(seconds), kSyncTimeStampKey);
    defaults().synchronize();
}

void ZKAWSServerSide::setEntityTag(const std::string& tag) {
    entityTag_ = tag;
    defaults().setObjectForKey(tag.empty() ? Value() : Value(tag), kEntityTagKey);
    defaults().synchronize();
}

void ZKAWSServerSide::resetSyncInfo() {
    ZKAbstractServerSide::resetSyncInfo();
    setLastSyncTimeStamp(0);
    setEntityTag({});
}

void ZKAWSServerSide::storeTransportMarkers() {
    setLastSyncTimeStamp(seen_.timeStamp);
    setEntityTag(seen_.entityTag);
}

// ---- Transport --------------------------------------------------------------------------------------

void ZKAWSServerSide::fingerprintOf(std::shared_ptr<const Data> data, FingerprintBlock done) {
    codec_->async([alive = alive(), data = std::move(data), done = std::move(done)]() mutable {
        const std::uint64_t hash = fingerprint(*data);
        data.reset();
        Scheduler::main().post([alive, hash, done = std::move(done)] {
            if (alive.lock()) done(hash);
        });
    });
}

void ZKAWSServerSide::saveData(Data data, std::uint64_t version, Block completion, FailedBlock failed) {
    // Gzipping a full tree takes about a second: off the main thread. Only the session that asked
    // uploads; another account's meanwhile must not get this one's tree.
    codec_->async([this, alive = alive(), generation = sessionGeneration(), data = std::move(data), version,
                   completion = std::move(completion), failed = std::move(failed)]() mutable {
        CloudBlob::Encoded encoded = CloudBlob::encode(data, version);
        data = Data(); // freed here, off the main thread
        auto blob = std::make_shared<const std::string>(encoded.blob.begin(), encoded.blob.end());
        encoded.blob = {};
        Scheduler::main().post([this, alive, generation, error = std::move(encoded.error), blob = std::move(blob),
                                completion = std::move(completion), failed = std::move(failed)]() mutable {
            if (!alive.lock()) return;
            if (error) return failed(*error);
            if (generation != sessionGeneration())
                return failed(makeZKAWSError(kNotLoggedIn, "You are not logged in."));
            upload(std::move(blob), completion, failed);
        });
    });
}

void ZKAWSServerSide::upload(std::shared_ptr<const std::string> blob, Block completion, FailedBlock failed) {
    // Only over the copy this exchange loaded, or where there is none: a copy another device stored
    // meanwhile is merged by the next sync, never written over.
    std::optional<std::string> writeOver;
    if (conditionalWrites_) writeOver = writeOver_;
    if (conditionalWrites_ && !writeOver && !toldUntagged_) {
        ZKLog::log("AWS::The store sent its copy without an entity tag; uploads over it write over any copy");
        toldUntagged_ = true;
    }
    storage_->uploadDataAtKeyWriteOverWithCompletion(
        blob, kBlobName, writeOver,
        [this, alive = alive(), generation = sessionGeneration(), blob, completion,
         failed](const std::optional<ZKError>& error, const Value& info) {
            if (!alive.lock()) return;
            const bool unexplained = isOurs(error, kZKAWSAnsweredNotImplemented);
            unexplainedRefusals_ = unexplained ? unexplainedRefusals_ + 1 : 0;
            if (conditionalWrites_ &&
                (isOurs(error, kZKAWSConditionalRequestsUnsupported) || unexplainedRefusals_ >= 2)) {
                ZKLog::log("AWS::The store cannot make writes conditional; uploads now write over any copy");
                conditionalWrites_ = false;
                // The store writes under whoever is signed in now: another account's copy must not
                // get this one's tree.
                if (generation != sessionGeneration())
                    return failed(makeZKAWSError(kNotLoggedIn, "You are not logged in."));
                return upload(blob, completion, failed);
            }
            if (error) return failed(*error);
            loadedPreviousVersion_ = false;
            const std::string uploaded = info["entityTag"].text();
            // The blob is now ours: a further upload writes over it.
            if (!uploaded.empty() && generation == sessionGeneration()) writeOver_ = uploaded;
            storage_->fileInfoWithCompletion(
                kBlobName, [this, alive, generation, uploaded,
                            completion](const std::optional<ZKError>& error, const Value& info) {
                    if (!alive.lock()) return;
                    // The time is ours only when the blob is still the one we stored; else (or
                    // without an answer) the blob counts as unseen and the next download fetches it.
                    const bool ours = !error && !uploaded.empty() && info["entityTag"].text() == uploaded;
                    const Value& date = info["modificationDate"];
                    const double changed = !error && date.isDate() ? date.dateValue() : 0;
                    if (generation == sessionGeneration())
                        seen_ = {ours ? uploaded : std::string(), ours ? changed : 0};
                    // Whoever wrote it, the blob changed then: other devices are told to sync.
                    keyValueStore_.setString(kModificationTimeKey, formattedTimeStamp(changed));
                    keyValueStore_.synchronize();
                    completion();
                });
        });
}

void ZKAWSServerSide::loadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) {
    download(std::make_shared<Download>(Download{std::move(completion), std::move(nothingToLoad),
                                                 std::move(failed), true, sessionGeneration()}),
             0);
}

void ZKAWSServerSide::allDataLoadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) {
    download(std::make_shared<Download>(Download{std::move(completion), std::move(nothingToLoad),
                                                 std::move(failed), false, sessionGeneration()}),
             0);
}

void ZKAWSServerSide::download(const std::shared_ptr<Download>& request, std::size_t nameIndex) {
    if (nameIndex == 0) seen_ = {};
    // A copy under an older name is uploaded under the current one.
    const bool older = nameIndex > 0;
    std::function<void()> noChanges = [this, alive = alive(), request, older] {
        if (!alive.lock()) return;
        if (older) loadedPreviousVersion_ = true;
        // Unchanged since this device last stored its numbers: an upload writes over that copy.
        if (!older && request->generation == sessionGeneration())
            writeOver_ = writeOverCopyTagged(entityTag_);
        request->nothingToLoad();
    };
    // Conditional on the entity tag of the copy this device holds; on its time only where the store
    // cannot make writes conditional (and so may not tag its objects either). Without either, a
    // plain GET, which no "not modified" can answer. A stored time no server could read (damaged
    // defaults) must not fail every download for good: it asks for the copy plainly, and the copy's
    // own time replaces it.
    std::string ifNoneMatch;
    std::optional<double> since;
    if (request->conditional && conditionalReads_ && !entityTag_.empty())
        ifNoneMatch = entityTag_;
    else if (request->conditional && !(conditionalWrites_ && conditionalReads_) && lastSyncTimeStamp_ > 0 &&
             AWSDates::httpDate(lastSyncTimeStamp_))
        since = lastSyncTimeStamp_;
    storage_->downloadDataAtKeyIfChangedAfterDate(
        kBlobNames[nameIndex], since,
        [this, alive = alive(), request, nameIndex, older](const std::optional<ZKError>& error,
                                                           const Value& info) {
            if (!alive.lock()) return;
            const bool current = request->generation == sessionGeneration();
            if (isOurs(error, kNoSuchObject)) {
                // Under the current name there is no copy to write over.
                if (nameIndex == 0 && current) writeOver_ = std::string();
                if (nameIndex + 1 < kBlobNames.size()) return download(request, nameIndex + 1);
                return request->completion(std::nullopt, kNone);
            }
            if (conditionalReads_ && (isOurs(error, kZKAWSConditionalRequestsUnsupported) ||
                                      isOurs(error, kZKAWSAnsweredNotImplemented))) {
                ZKLog::log("AWS::The store cannot make downloads conditional on the entity tag; they are now "
                           "conditional on the time");
                conditionalReads_ = false;
                return download(request, nameIndex);
            }
            if (error) return request->failed(*error);
            if (older) loadedPreviousVersion_ = true;
            const Value& date = info["modificationDate"];
            // A tag names its object: one under an older name must not be asked of the current one.
            Seen seen{older ? std::string() : info["entityTag"].text(), date.isDate() ? date.dateValue() : 0};
            // Gunzipping a full tree is work for the codec's queue; the answer goes on here.
            // The blob is shared into the task, not copied here on the main thread.
            codec_->async([this, alive, request, older, seen = std::move(seen), blob = info["data"]]() mutable {
                static const Data none;
                auto decoded =
                    std::make_shared<CloudBlob::Decoded>(CloudBlob::decode(blob.isData() ? blob.data() : none));
                blob = Value();
                Scheduler::main().post([this, alive, request, older, seen = std::move(seen), decoded] {
                    if (!alive.lock()) return;
                    if (decoded->error) {
                        ZKLog::log("AWS::Cloud copy not read: %s", decoded->error->message.c_str());
                        return request->failed(*decoded->error);
                    }
                    if (request->generation == sessionGeneration()) {
                        seen_ = seen;
                        if (!older) writeOver_ = writeOverCopyTagged(seen_.entityTag);
                    }
                    request->completion(std::move(decoded->archive), decoded->version);
                });
            });
        },
        std::move(noChanges), ifNoneMatch, maxBlobBytes_);
}

// ---- Account ----------------------------------------------------------------------------------------

ZKAWSStorage::Completion ZKAWSServerSide::answer(Completion completion, std::function<void()> onSuccess) {
    return [this, alive = alive(), completion, onSuccess](const std::optional<ZKError>& error) {
        if (!alive.lock()) return;
        if (error && isErrorDescribeUpdateNecessity(*error)) {
            hasToUpdateNotification();
            return completion(false, hasToUpdateError());
        }
        if (error) return completion(false, error);
        if (onSuccess) onSuccess();
        completion(true, std::nullopt);
    };
}

void ZKAWSServerSide::loginWithEmail(const std::string& email, const std::string& password,
                                     Completion completion) {
    ZKAbstractServerSide::loginWithEmail(email, password, completion);
    ZKAWSUserInfo info = ZKAWSUserInfo::uiWithEmailPwd(email, password);
    if (isLogin()) {
        logIntoFile("Logout before new login");
        logOut();
    }
    storage_->loginWithUserInfo(info, answer(std::move(completion), [] {
                                    NotificationCenter::defaultCenter().post(kDidLoginNotification);
                                }));
}

void ZKAWSServerSide::signUpWithEmail(const std::string& email, const std::string& userName,
                                      const std::string& password, bool subscription, Completion completion) {
    ZKAbstractServerSide::signUpWithEmail(email, userName, password, subscription, completion);
    ZKAWSUserInfo info = ZKAWSUserInfo::uiWithEmailPwd(email, password);
    info.setName(userName);
    info.setSubscribe(subscription);
    storage_->registerWithUserInfoAndLogin(
        info, true, answer(std::move(completion), [] {
            NotificationCenter::defaultCenter().post(kDidSignupNotification);
            NotificationCenter::defaultCenter().post(kDidLoginNotification);
        }));
}

void ZKAWSServerSide::changePasswordFrom(const std::string& oldPassword, const std::string& newPassword,
                                         Completion completion) {
    storage_->changePasswordForUserToPassword(ZKAWSUserInfo::uiWithEmailPwd(loginEmail(), oldPassword),
                                              newPassword, answer(std::move(completion)));
}

void ZKAWSServerSide::resetPasswordWithEmail(const std::string& email, Completion completion) {
    storage_->restorePasswordToEmail(email, answer(std::move(completion)));
}

void ZKAWSServerSide::deleteAccountWithCompletion(Completion completion) {
    storage_->deleteAccountWithCompletion([this, alive = alive(), generation = sessionGeneration(),
                                           completion](const std::optional<ZKError>& error) {
        if (!alive.lock()) return;
        // A login made while the deletion ran is another account's.
        if (!error && generation == sessionGeneration()) {
            logIntoFile("Logout after account deletion");
            logOut();
        }
        completion(!error, error);
    });
}

void ZKAWSServerSide::logOut() {
    ZKAbstractServerSide::logOut();
    storage_->logout();
    NotificationCenter::defaultCenter().post(kDidLogoutNotification);
}

void ZKAWSServerSide::logIntoFile(const std::string& text) {
    ZKLog::logIntoFile(text);
}

void ZKAWSServerSide::reLogin() {
    const std::string email = loginEmail();
    const std::string hash = loginHash();
    if (!isLogin() || email.empty() || hash.empty()) return;
    ZKAWSUserInfo info = ZKAWSUserInfo::uiWithEmailPwd(email, std::nullopt);
    info.setPswdHash(hash);
    logIntoFile("Logout on relogin");
    logOut();
    storage_->loginWithUserInfo(info, [alive = alive()](const std::optional<ZKError>& error) {
        if (alive.lock() && !error) NotificationCenter::defaultCenter().post(kDidLoginNotification);
    });
}

void ZKAWSServerSide::hasToUpdateNotification() {
    Scheduler::main().post([this, alive = alive()] {
        if (!alive.lock()) return;
        logIntoFile("Logout with notification to update to latest version");
        logOut();
        AlertPort* port = AlertPort::shared();
        if (!port) return;
        port->show({{},
                    localized("Update to the latest version"),
                    localized("Synchronization, as well as any operation with your account, is only "
                              "available in the new version."),
                    {localized("Update"), localized("Cancel")},
                    AlertPort::Style::Informational},
                   [](int button) {
                       if (button != 0) return;
                       if (auto address = ZKAppStoreLinksManager::currentAppStorePageAddress())
                           openUrl(*address);
                   });
    });
}
