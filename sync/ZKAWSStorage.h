#pragma once

#include "platform/cloud/AWSS3CPPTransferUtility.h"
#include "platform/cloud/AWSS3CPPTransferUtilityDelegate.h"
#include "platform/foundation/SecretStore.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"
#include "sync/ZKAWSConfiguration.h"
#include "sync/ZKAWSCredentials.h"
#include "sync/ZKAWSUserInfo.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The client of the account service and the account's file interface over the object store. One
// instance per process, made with `create`. The protocol it speaks is in
// account-service-protocol.md.
//
// State lives in the stored credentials (the secret store, never a file): none = logged out;
// e-mail and hash without identity = login pending; identity id, token and expiry = logged in. The
// identity is handed to the private transfer utility, whose delegate this is, and renewed on the
// first need after it expired (82800 s after it was issued).
//
// Completions run on the main thread (Scheduler::main().post), never inside the call, except the
// two parameter errors 13 of `changePasswordForUser` and `deleteAccountRegData`, which come at once.
// One mutex guards the credentials cache, the secret store's item and the pending login completion.
class ZKAWSStorage : public AWSS3CPPTransferUtilityDelegate,
                     public std::enable_shared_from_this<ZKAWSStorage> {
  public:
    using Completion = std::function<void(const std::optional<ZKError>& error)>;
    using InfoCompletion = std::function<void(const std::optional<ZKError>& error, const Value& info)>;
    using DateCompletion =
        std::function<void(const std::optional<ZKError>& error, std::optional<double> date)>;

    // Makes the private transfer utility and refreshes it, so a stored login whose token expired is
    // renewed at once.
    static std::shared_ptr<ZKAWSStorage> create(ZKAWSConfiguration configuration,
                                                std::shared_ptr<SecretStore> secrets);
    ~ZKAWSStorage() override;
    ZKAWSStorage(const ZKAWSStorage&) = delete;
    ZKAWSStorage& operator=(const ZKAWSStorage&) = delete;

    const ZKAWSConfiguration& configuration() const { return configuration_; }
    // Sent as "pn"; the bundle's name until set.
    std::string productName() const;
    void setProductName(std::string name);
    bool accountIsDeleting() const { return accountIsDeleting_; }
    bool accountIsJustRegistered() const { return accountIsJustRegistered_; }

    // ----- Account operations -----
    // Error 4 when logged in, 1 without internet; else the identity request's outcome.
    void loginWithUserInfo(const ZKAWSUserInfo& info, Completion completion);
    // Logs in afterwards (when asked) only after "Registered" or "Already registered".
    void registerWithUserInfoAndLogin(const ZKAWSUserInfo& info, bool andLogin, Completion completion);
    void restorePasswordToEmail(const std::string& email, Completion completion);
    // `info` holds the e-mail and the hash of the current password; logs in again afterwards. A
    // change whose login then fails answers error 20 and leaves the client logged out.
    void changePasswordForUserToPassword(ZKAWSUserInfo info, const std::string& newPassword,
                                         Completion completion);
    // Deletes every object of the account, then its registration.
    void deleteAccountWithCompletion(Completion completion);
    void deleteAccountRegDataWithCompletion(Completion completion);
    void logout();
    bool isLoggedIn();
    bool isPasswordValid(const std::string& password);
    std::optional<std::string> accountEmail();
    std::optional<std::string> accountHash();
    std::optional<std::string> accountId();

    // ----- Stored credentials -----
    std::optional<ZKAWSCredentials> currnetCredentials();
    // Stores valid credentials, removes the item otherwise; false when the secret store refused
    // them, and then nothing is kept.
    bool setCurrnetCredentials(const std::optional<ZKAWSCredentials>& credentials);
    // The bundle identifier followed by "-zkawss".
    std::string keychainServiceName() const;

    // ----- Identity hand-over (on the transfer queue) -----
    void refreshIdentityIdAndToken(IdentityCompletion completion) override;

    // ----- Account files: object names under the account's identity id -----
    void uploadFileToWithCompletion(const std::string& path, const std::string& name, Completion completion);
    // Conditional as `writeOver` says (S3Client::putObject); answers {"entityTag": the new tag}.
    void uploadFileToWriteOverWithCompletion(const std::string& path, const std::string& name,
                                             std::optional<std::string> writeOver, InfoCompletion completion);
    void fileModificationDateWithCompletion(const std::string& name, DateCompletion completion);
    // {"modificationDate": date, "entityTag": tag}, each when the store sent it.
    void fileInfoWithCompletion(const std::string& name, InfoCompletion completion);
    // With a date or an entity tag, an object unchanged since then calls only `noChangesBlock`.
    void downloadFileToIfChangedAfterDate(const std::string& name, const std::string& path,
                                          std::optional<double> date, InfoCompletion completion,
                                          std::function<void()> noChangesBlock = {},
                                          const std::string& ifNoneMatch = {}, std::size_t maxBytes = 0);
    // Whether the stored account still exists at the service: nil, or the error of the identity
    // request; only 6, 7 and 16 log out.
    void checkAccountExistsWithCompletion(Completion completion);
    void deleteFileWithCompletion(const std::string& name, Completion completion);
    // From the last name to the first; the first failure stops the run.
    void deleteFilesWithCompletion(std::vector<std::string> names, Completion completion);
    // {name: {"md": date}} of the folder ("" or "/" for the top level).
    void filesInFolderWithCompletion(const std::string& folder, InfoCompletion completion);
    void uploadDataAtKeyWithCompletion(std::string data, const std::string& name, Completion completion);
    // Shared, not copied: an archive is tens of megabytes and a refused upload is sent again.
    void uploadDataAtKeyWriteOverWithCompletion(std::shared_ptr<const std::string> data,
                                                const std::string& name, std::optional<std::string> writeOver,
                                                InfoCompletion completion);
    // The download information with the object's bytes under "data"; an object larger than
    // `maxBytes` (0: any size) fails (code 13) before more than that is read.
    void downloadDataAtKeyIfChangedAfterDate(const std::string& name, std::optional<double> date,
                                             InfoCompletion completion,
                                             std::function<void()> noChangesBlock = {},
                                             const std::string& ifNoneMatch = {}, std::size_t maxBytes = 0);

    // ----- Public store: objects under "public/" of a second bucket; the app never sets it up, so
    // every operation whose arguments pass ends with error 15 -----
    void initPublicWithIdentityPoolIdBucket(std::string publicIdentityPoolId, std::string publicBucket);
    void uploadPublicFileToWithCompletion(const std::string& path, const std::string& name,
                                          Completion completion);
    void downloadPublicFileToWithCompletion(const std::string& name, const std::string& path,
                                            Completion completion);
    void deletePublicFileWithCompletion(const std::string& name, Completion completion);
    using BoolCompletion = std::function<void(const std::optional<ZKError>& error, bool exists)>;
    void publicFileExistsWithCompletion(const std::string& name, BoolCompletion completion);

  private:
    ZKAWSStorage(ZKAWSConfiguration configuration, std::shared_ptr<SecretStore> secrets);

    // The public utility and bucket when both are set up.
    std::optional<std::pair<std::shared_ptr<AWSS3CPPTransferUtility>, std::string>> publicStore() const;

    // Credentials, under mutex_.
    std::optional<ZKAWSCredentials> currentCredentialsLocked();
    bool storeCredentialsLocked(const std::optional<ZKAWSCredentials>& credentials);

    // Requests.
    std::optional<std::string> loginUrl(const ZKAWSCredentials& credentials) const;
    std::optional<std::string> registerUrlWithUI(const ZKAWSUserInfo& info) const;
    std::optional<std::string> restoreUrlWithEmail(const std::string& email) const;
    std::optional<std::string> urlToChangePassword(const ZKAWSUserInfo& info,
                                                   const std::string& newPassword) const;
    std::optional<std::string> urlToDeleteAccount();
    std::optional<std::string> fetch(const std::string& url) const;
    // Sends on a worker and hands the body (none when the request failed) to `handler` on the main
    // thread, while this client lives.
    void send(const std::string& url, const char* logFormat,
              std::function<void(ZKAWSStorage& self, const std::optional<std::string>& body)> handler);
    std::optional<ZKError> processUpdateTokenResponse(const std::optional<std::string>& body,
                                                      const ZKAWSCredentials& requested);

    // The login state machine.
    std::optional<ZKError> updateToken(const ZKAWSCredentials& credentials);
    void callLoginCompletionBlock(Completion pending, std::optional<ZKError> error,
                                  const std::optional<ZKAWSCredentials>& requested);
    // A failed renewal outside a login: 6, 7 and 16 log out, 16 also posts "ZKAWSNeedUpdate".
    void endFailedRenewal(const std::optional<ZKError>& error);
    void refreshTransferUtility();

    // Files.
    std::string privateKey(const std::string& identityId, const std::string& name) const;
    std::optional<std::string> loggedInIdentity();
    std::optional<ZKError> verifyAccountOnQueue();
    // The account check of a missing object, once per identity while no object is found: every
    // sync of an account whose copy is gone would otherwise ask the account service for a new
    // identity at each name it tries. The identity is asked again once it expired or was refused.
    std::optional<ZKError> verifyAccountForMissingObjectOnQueue();
    // Stops with error 5 once another login (or none) replaced `login`.
    void deleteFilesOfLogin(const std::optional<ZKAWSCredentials>& login, std::vector<std::string> names,
                            Completion completion);

    const ZKAWSConfiguration configuration_;
    const std::shared_ptr<SecretStore> secrets_;
    std::shared_ptr<AWSS3CPPTransferUtility> privateTransferUtility_;
    std::atomic<bool> accountIsDeleting_ = false;
    std::atomic<bool> accountIsJustRegistered_ = false;

    mutable std::mutex mutex_;
    std::optional<std::string> productName_;
    std::optional<ZKAWSCredentials> credentialsCache_;
    // Identity id and token the last check of a missing object confirmed; empty once an object
    // was found or the login ended.
    std::string confirmedWithoutObject_;
    std::string publicIdentityPoolId_;
    std::string publicBucket_;
    std::shared_ptr<AWSS3CPPTransferUtility> publicTransferUtility_;
    Completion loginCompletionBlock_;
};
