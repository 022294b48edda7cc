/*
 * Transfers, lists and deletes the account's objects, whose keys start with the identity id of the
 * stored login. The in-memory variants pass through a temporary file and reuse the file transfers,
 * removing that file on whichever outcome arrives. A download that finds no object first asks
 * whether the account itself still exists, and remembers a positive answer in
 * confirmedWithoutObject_. Deleting the account chains a listing, the deletion of each object and
 * the removal of the registration, while accountIsDeleting_ turns away uploads, downloads and
 * information requests.
 */
#include "platform/foundation/Paths.h"
#include "platform/foundation/ZKLog.h"
#include "sync/ZKAWSStorage.h"
#include "sync/ZKAWSStorage_p.h"
#include "util/Reachability.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using Error = std::optional<ZKError>;

// A new private file (0600) in the process's temporary folder; none when it cannot be made.
std::optional<std::string> makeTemporaryFile() {
    std::string folder = Paths::temporary();
    if (folder.empty()) return std::nullopt;
    std::string path = folder + "/transfer-XXXXXX";
    // mkstemp creates the file and replaces the six X characters inside `path`, so the template
    // must be writable and `path` names the real file only after this call.
    int descriptor = mkstemp(path.data());
    if (descriptor < 0) return std::nullopt;
    // Only the name is needed from here on. The empty file stays on disk to reserve it, and the
    // caller has to remove it.
    close(descriptor);
    return path;
}

// Writes every byte or answers why not (18: cannot open, 19: short write).
Error writeWhole(const std::string& path, const std::string& data) {
    // Without O_CREAT the file must already exist, as the one from makeTemporaryFile does; a file
    // removed in the meantime gives 18 instead of being made anew with other permissions.
    int descriptor = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0) return accountError(18);
    std::size_t written = 0;
    // write may take fewer bytes than offered: of 10 bytes it may accept 6, and the next round
    // offers the 4 from offset 6. An interrupted call is repeated; any other error or a zero step
    // leaves `written` short and ends as 19. Empty data skips the loop and succeeds.
    while (written < data.size()) {
        ssize_t step = write(descriptor, data.data() + written, data.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) break;
        written += std::size_t(step);
    }
    // Closed before the result is judged, so the descriptor is released after a short write too. A
    // failing close also counts as 19, because a delayed write error can surface there.
    bool closed = close(descriptor) == 0;
    return written == data.size() && closed ? Error() : Error(accountError(19));
}

// Reads the file into `bytes` in one piece (18: cannot read).
Error readWhole(const std::string& path, Value::Data& bytes) {
    std::error_code unreadable;
    // The error_code overload reports a missing file as a value instead of throwing on the queue.
    const std::uintmax_t size = std::filesystem::file_size(path, unreadable);
    if (unreadable) return accountError(18);
    bytes.resize(size);
    std::ifstream file(path, std::ios::binary);
    // A read that gets fewer than `size` bytes fails the stream, so a file that could not be
    // opened or has shrunk since it was measured gives 18. `bytes` already has its full size then
    // and must not be used.
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return accountError(18);
    return std::nullopt;
}

void removeFile(const std::string& path) {
    // Removal is best effort: a file that is already gone or cannot be removed must not change the
    // outcome of the transfer it served.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

// Identity "id1" and name "notes.db" give "id1/notes.db". The identity in front keeps equal names
// of two accounts apart.
std::string ZKAWSStorage::privateKey(const std::string& identityId, const std::string& name) const {
    return identityId + "/" + name;
}

// A pending login has credentials but no identity id yet and gives none, just like a logged-out
// client. The call takes mutex_, so the caller must not hold it.
std::optional<std::string> ZKAWSStorage::loggedInIdentity() {
    auto credentials = currnetCredentials();
    if (!credentials || credentials->identityId.empty()) return std::nullopt;
    return credentials->identityId;
}

void ZKAWSStorage::uploadFileToWithCompletion(const std::string& path, const std::string& name,
                                              Completion completion) {
    uploadFileToWriteOverWithCompletion(path, name, std::nullopt,
                                        [completion](const Error& error, const Value&) {
                                            if (completion) completion(error);
                                        });
}

void ZKAWSStorage::uploadFileToWriteOverWithCompletion(const std::string& path, const std::string& name,
                                                       std::optional<std::string> writeOver,
                                                       InfoCompletion completion) {
    // With an error_code, exists answers false instead of throwing, so a path that cannot be
    // examined ends as a parameter error.
    std::error_code unreadable;
    // Tested before anything else: an object uploaded after the account's deletion took its
    // listing would not be among the names it deletes.
    if (accountIsDeleting_)
        return deliver(completion, Error(makeZKAWSError(10, kDeletingAccountText)), Value());
    if (path.empty() || !std::filesystem::exists(path, unreadable) || name.empty())
        return deliver(completion, Error(makeZKAWSError(13, "Invalid upload operation parameters.")),
                       Value());
    // The identity is read once and built into the key now, so a login that changes while the
    // transfer waits does not redirect the object to another account.
    auto identity = loggedInIdentity();
    if (!identity) return deliver(completion, Error(accountError(5)), Value());
    ZKLog::log("AWS::Begin file uploading: %s", name.c_str());
    privateTransferUtility_->uploadFileBucketKeyWriteOverCompletion(
        path, configuration_.bucket, privateKey(*identity, name), std::move(writeOver),
        [weak = weak_from_this(), name, identity = *identity, completion](const Error& error,
                                                                          const Value& info) {
            // The first successful upload ends the just-registered state; from then on
            // verifyAccountOnQueue really asks the service. The weak pointer lets the client go
            // away during a transfer, and the result is still delivered.
            if (auto self = weak.lock(); self && !error) self->accountIsJustRegistered_ = false;
            if (error)
                ZKLog::log("AWS::Failed file \"%s\" uploading: %s", name.c_str(),
                           loggableError(error, identity).c_str());
            else
                ZKLog::log("AWS::The file \"%s\" uploaded successfully.", name.c_str());
            deliver(completion, error, info);
        });
}

void ZKAWSStorage::fileModificationDateWithCompletion(const std::string& name, DateCompletion completion) {
    // Tested here because fileInfoWithCompletion receives the wrapper below, which is never empty,
    // so its own test could not notice a missing completion.
    if (!completion)
        return deliver(completion,
                       Error(makeZKAWSError(13, "Invalid modification date fetch operation parameters.")),
                       std::optional<double>());
    fileInfoWithCompletion(name, [completion](const Error& error, const Value& info) {
        const Value& date = info["modificationDate"];
        // The date is optional even on success: an answer without a date value gives no error and
        // no date.
        completion(error, date.isDate() ? std::optional(date.dateValue()) : std::nullopt);
    });
}

void ZKAWSStorage::fileInfoWithCompletion(const std::string& name, InfoCompletion completion) {
    if (accountIsDeleting_)
        return deliver(completion, Error(makeZKAWSError(10, kDeletingAccountText)), Value());
    if (!completion || name.empty())
        return deliver(completion,
                       Error(makeZKAWSError(13, "Invalid modification date fetch operation parameters.")),
                       Value());
    ZKLog::log("AWS::Begin modification date fetching: %s", name.c_str());
    auto credentials = currnetCredentials();
    const std::string identity = credentials ? credentials->identityId : "";
    privateTransferUtility_->fetchObjectInfoBucketCompletion(
        privateKey(identity, name), configuration_.bucket,
        [name, identity, completion](const Error& error, const Value& info) {
            if (error)
                ZKLog::log("AWS::Failed file \"%s\" modification date fetching: %s", name.c_str(),
                           loggableError(error, identity).c_str());
            else
                ZKLog::log("AWS::The file \"%s\" modification date fetched: %f", name.c_str(),
                           info["modificationDate"].dateValue());
            deliver(completion, error, info);
        });
}

void ZKAWSStorage::downloadFileToIfChangedAfterDate(const std::string& name, const std::string& path,
                                                    std::optional<double> date, InfoCompletion completion,
                                                    std::function<void()> noChangesBlock,
                                                    const std::string& ifNoneMatch, std::size_t maxBytes) {
    if (accountIsDeleting_)
        return deliver(completion, Error(makeZKAWSError(10, kDeletingAccountText)), Value());
    if (path.empty() || name.empty())
        return deliver(completion, Error(makeZKAWSError(13, "Invalid download operation parameters.")),
                       Value());
    auto identity = loggedInIdentity();
    if (!identity) return deliver(completion, Error(accountError(5)), Value());
    ZKLog::log("AWS::Begin file downloading: %s", name.c_str());
    privateTransferUtility_->downloadToPathBucketKeyIfChangedAfterDateWithCompletionNoChangesBlock(
        path, configuration_.bucket, privateKey(*identity, name), date,
        [weak = weak_from_this(), name, identity = *identity, completion](Error error, const Value& info) {
            // Code 14 means that the object is missing, which also happens when the account was
            // deleted elsewhere. An error from the account check therefore replaces 14: if the
            // check answers 6, the caller sees 6; if it confirms the account, the caller sees 14.
            if (error && error->code == 14) {
                ZKLog::log("AWS::File doesn't exist on the server side at the specified location: %s",
                           name.c_str());
                auto self = weak.lock();
                Error check = self ? self->verifyAccountForMissingObjectOnQueue() : Error(accountError(5));
                error = check ? check : accountError(14);
            } else if (auto self = weak.lock(); self && !error) {
                // An object was found, so the remembered confirmation ends and the next missing
                // object asks the account service again.
                std::lock_guard lock(self->mutex_);
                self->confirmedWithoutObject_.clear();
            }
            if (error)
                ZKLog::log("AWS::Failed file \"%s\" downloading: %s", name.c_str(),
                           loggableError(error, identity).c_str());
            else
                ZKLog::log("AWS::The file \"%s\" downloaded successfully (md: %f).", name.c_str(),
                           info["modificationDate"].dateValue());
            deliver(completion, error, info);
        },
        [noChangesBlock] { deliver(noChangesBlock); }, ifNoneMatch, maxBytes);
}

std::optional<ZKError> ZKAWSStorage::verifyAccountOnQueue() {
    auto credentials = currnetCredentials();
    if (!credentials || credentials->identityId.empty()) return accountError(5);
    // A fresh registration counts as existing without a request, until the first successful upload
    // clears the flag.
    if (accountIsJustRegistered_) return std::nullopt;
    // An identity request on the stored credentials tells whether the account still exists, without
    // giving up the login when the answer does not come.
    ZKLog::log("AWS::Check that the account wasn't removed from other device");
    // updateToken returns its result directly, so the calling queue waits for the answer. The
    // error is returned even when endFailedRenewal keeps the login, so an error here does not by
    // itself mean that the account is gone.
    std::optional<ZKError> error = updateToken(*credentials);
    endFailedRenewal(error);
    return error;
}

std::optional<ZKError> ZKAWSStorage::verifyAccountForMissingObjectOnQueue() {
    // Identity id and token together name one issued identity. With "id1" and "tokA" confirmed, a
    // renewal to "tokB" makes the strings differ, and the account is checked again.
    auto confirmation = [](const std::optional<ZKAWSCredentials>& credentials) {
        return credentials ? credentials->identityId + "\n" + credentials->token : std::string();
    };
    {
        // This lock must end before verifyAccountOnQueue, which takes the same non-recursive mutex
        // through currnetCredentials. For the same reason the Locked reader is used while it is
        // held.
        std::lock_guard lock(mutex_);
        const std::string current = confirmation(currentCredentialsLocked());
        // Without the test for empty, a logged-out client would match the initially empty
        // confirmation and pass as an existing account.
        if (!current.empty() && current == confirmedWithoutObject_) return std::nullopt;
    }
    std::optional<ZKError> error = verifyAccountOnQueue();
    std::lock_guard lock(mutex_);
    // The credentials are read again because the check may have changed them; the confirmation has
    // to describe those that are stored now. A failed check clears it, so the next missing object
    // asks again.
    confirmedWithoutObject_ = error ? std::string() : confirmation(currentCredentialsLocked());
    return error;
}

void ZKAWSStorage::checkAccountExistsWithCompletion(Completion completion) {
    // The check waits for the service, so it runs on the transfer queue and not on the caller's
    // thread. If the client is gone by then, the completion still gets error 5.
    AWSS3CPPTransferUtility::syncQueue().async([weak = weak_from_this(), completion] {
        auto self = weak.lock();
        deliver(completion, self ? self->verifyAccountOnQueue() : Error(accountError(5)));
    });
}

void ZKAWSStorage::deleteFileWithCompletion(const std::string& name, Completion completion) {
    // accountIsDeleting_ is not tested here, because deleting the account uses this method while
    // the flag is set; a test would make that deletion fail with 10.
    if (name.empty())
        return deliver(completion, Error(makeZKAWSError(13, "Invalid delete file operation parameters.")));
    ZKLog::log("AWS::Begin file deleting: %s", name.c_str());
    auto credentials = currnetCredentials();
    const std::string identity = credentials ? credentials->identityId : "";
    privateTransferUtility_->deleteFileBucketCompletion(
        privateKey(identity, name), configuration_.bucket, [name, identity, completion](const Error& error) {
            if (error)
                ZKLog::log("AWS::Failed to delete file \"%s\": %s", name.c_str(),
                           loggableError(error, identity).c_str());
            else
                ZKLog::log("AWS::The file \"%s\" deleted successfully.", name.c_str());
            deliver(completion, error);
        });
}

void ZKAWSStorage::deleteFilesWithCompletion(std::vector<std::string> names, Completion completion) {
    // The login is taken once, at the start, and every later step is compared with it.
    deleteFilesOfLogin(currnetCredentials(), std::move(names), std::move(completion));
}

void ZKAWSStorage::deleteFilesOfLogin(const std::optional<ZKAWSCredentials>& login,
                                      std::vector<std::string> names, Completion completion) {
    // An empty list is an error only for the first call. Later steps do not get here with one,
    // since the completion below ends the run after the last name.
    if (names.empty()) {
        ZKLog::log("AWS::Invalid delete files operation parameters.");
        return deliver(completion, Error(accountError(13)));
    }
    // The names are the objects of the login the run began under, and another account may hold the
    // same names.
    if (!sameSession(currnetCredentials(), login)) return deliver(completion, Error(accountError(5)));
    // Copied before pop_back, which destroys the element. For a, b and c the run deletes c, then
    // b, then a; if b fails, a is left untouched and the completion gets b's error.
    std::string last = names.back();
    names.pop_back();
    // Each step's result arrives on the main thread, so the next one starts there.
    deleteFileWithCompletion(last, [weak = weak_from_this(), login, names, completion](const Error& error) {
        auto self = weak.lock();
        if (error || names.empty() || !self) {
            if (completion) completion(error);
            return;
        }
        // `names` now holds only what is left, and the call compares the login again, so a logout
        // between two steps stops the run before the next object.
        self->deleteFilesOfLogin(login, names, completion);
    });
}

void ZKAWSStorage::filesInFolderWithCompletion(const std::string& folder, InfoCompletion completion) {
    if (!completion)
        return deliver(completion, Error(makeZKAWSError(13, "Invalid file listing operation parameters.")),
                       Value());
    ZKLog::log("AWS::Begin fetching list of files on the server side");
    auto credentials = currnetCredentials();
    const std::string identity = credentials ? credentials->identityId : "";
    // For identity "id1", both "" and "/" list under "id1/", while "photos" lists under
    // "id1/photos". The folder is appended as given, so it should not start with a slash.
    std::string prefix = identity + "/";
    if (!folder.empty() && folder != "/") prefix += folder;
    privateTransferUtility_->filesInFolderBucketCompletion(
        prefix, configuration_.bucket, [identity, completion](const Error& error, const Value& listing) {
            if (error)
                ZKLog::log("AWS::Failed to get list of files: %s", loggableError(error, identity).c_str());
            else
                ZKLog::log("AWS::Got list of files on the server side: %zu", listing.dictionary().size());
            deliver(completion, error, listing);
        });
}

void ZKAWSStorage::uploadDataAtKeyWithCompletion(std::string data, const std::string& name,
                                                 Completion completion) {
    uploadDataAtKeyWriteOverWithCompletion(std::make_shared<const std::string>(std::move(data)), name,
                                           std::nullopt, [completion](const Error& error, const Value&) {
                                               if (completion) completion(error);
                                           });
}

void ZKAWSStorage::uploadDataAtKeyWriteOverWithCompletion(std::shared_ptr<const std::string> data,
                                                          const std::string& name,
                                                          std::optional<std::string> writeOver,
                                                          InfoCompletion completion) {
    AWSS3CPPTransferUtility::performInSyncQueue([weak = weak_from_this(), data = std::move(data), name,
                                                 writeOver = std::move(writeOver), completion] {
        auto self = weak.lock();
        if (!self) return;
        // The transfer utility uploads from a path, so the bytes go through a private temporary
        // file, which each branch below has to remove.
        std::optional<std::string> path = makeTemporaryFile();
        if (!path) return deliver(completion, Error(accountError(18)), Value());
        // Despite its name, `written` holds a value only when writing failed.
        if (Error written = writeWhole(*path, *data)) {
            removeFile(*path);
            return deliver(completion, written, Value());
        }
        self->uploadFileToWriteOverWithCompletion(
            *path, name, writeOver, [path = *path, completion](const Error& error, const Value& info) {
                // The file must last until the transfer has ended, so it is removed here and not
                // after the call. Early refusals, such as 5 for a missing login, come through this
                // completion too and leave no file behind.
                removeFile(path);
                if (completion) completion(error, info);
            });
    });
}

void ZKAWSStorage::downloadDataAtKeyIfChangedAfterDate(const std::string& name, std::optional<double> date,
                                                       InfoCompletion completion,
                                                       std::function<void()> noChangesBlock,
                                                       const std::string& ifNoneMatch, std::size_t maxBytes) {
    AWSS3CPPTransferUtility::performInSyncQueue(
        [weak = weak_from_this(), name, date, completion, noChangesBlock, ifNoneMatch, maxBytes] {
            auto self = weak.lock();
            if (!self) return;
            std::optional<std::string> path = makeTemporaryFile();
            if (!path) return deliver(completion, Error(accountError(18)), Value());
            // The download ends in either the completion or the no-changes block, so both remove
            // the temporary file.
            self->downloadFileToIfChangedAfterDate(
                name, *path, date,
                [path = *path, completion](const Error& error, const Value& info) {
                    // The result arrives on the main thread, and reading a large object there
                    // would block it; the work goes back to the queue.
                    AWSS3CPPTransferUtility::performInSyncQueue([path, completion, error, info] {
                        Error failure = error;
                        Value::Data bytes;
                        // The file is read only after a successful download, and has to be read
                        // before the removal below.
                        if (!failure) failure = readWhole(path, bytes);
                        removeFile(path);
                        if (failure) return deliver(completion, failure, Value());
                        // The bytes are added to the download's own information, so {"entityTag":
                        // t} becomes {"entityTag": t, "data": bytes}. Information that is not a
                        // dictionary is replaced by an empty one, so that there is something to
                        // add to.
                        Value result = info.isDictionary() ? info : Value(Value::Dictionary{});
                        result.mutableDictionary()["data"] = Value(std::move(bytes));
                        deliver(completion, Error(), result);
                    });
                },
                [path = *path, noChangesBlock] {
                    removeFile(path);
                    if (noChangesBlock) noChangesBlock();
                },
                ifNoneMatch, maxBytes);
        });
}

void ZKAWSStorage::deleteAccountWithCompletion(Completion completion) {
    if (!Reachability::checkReachabilityWithMessage(false))
        return deliver(completion, Error(accountError(1)));
    // Set only after the reachability test, whose early return would leave it on. From here each
    // outcome has to go through `finish`, or the client would keep answering 10 to uploads and
    // downloads.
    accountIsDeleting_ = true;
    auto finish = [weak = weak_from_this(), completion](const Error& error) {
        // Cleared before the completion runs, so the completion can already start a new transfer.
        if (auto self = weak.lock()) self->accountIsDeleting_ = false;
        if (completion) completion(error);
    };
    filesInFolderWithCompletion("", [weak = weak_from_this(), finish,
                                     login = currnetCredentials()](const Error& error, const Value& listing) {
        auto self = weak.lock();
        if (error || !self) return finish(error ? error : Error(accountError(5)));
        // The registration goes last: if deleting an object fails, the account still exists and
        // the deletion can be asked for again.
        auto deleteRegistration = [weak, finish, login](const Error& deleted) {
            auto self = weak.lock();
            if (deleted || !self) return finish(deleted ? deleted : Error(accountError(5)));
            // Only the account whose deletion was asked for.
            if (!sameSession(self->currnetCredentials(), login)) return finish(Error(accountError(5)));
            self->deleteAccountRegDataWithCompletion(finish);
        };
        std::vector<std::string> names;
        // deleteFileWithCompletion puts the identity in front of each name, so the listing's keys
        // have to be names relative to it, not full object keys.
        for (const auto& [name, info] : listing.dictionary())
            names.push_back(name);
        // An account without objects goes straight to its registration, because deleteFilesOfLogin
        // answers an empty list with error 13.
        if (names.empty()) return deleteRegistration(std::nullopt);
        // Called with the login captured when the deletion began; deleteFilesWithCompletion would
        // take the current one, which may belong to another account by now.
        self->deleteFilesOfLogin(login, names, deleteRegistration);
    });
}
