#pragma once

#include "sync/ZKAbstractServerSide.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

// The account's server for tests: one stored copy with its version and a change marker, an
// account table, and scripted failures. Devices reach it through InMemoryServerSide.
struct InMemoryServer {
    std::optional<Value::Data> data;
    std::uint64_t version = ZKAbstractServerSide::kNone;
    std::uint64_t changeMarker = 0;              // moves with every stored upload
    std::map<std::string, std::string> accounts; // e-mail -> password
    // An upload is refused when the copy changed since the uploading device last loaded or stored
    // it, so that no device writes over a copy it has not merged. Off: the last upload wins.
    bool conditionalUploads = true;
    // Each answer comes this many seconds later on the main scheduler, so devices interleave.
    double answerDelay = 0.05;
    // The next n loads, decodes (of a fetched copy) or uploads fail.
    int failLoads = 0;
    int failDecodes = 0;
    int failUploads = 0;
    int loadCount = 0;
    int uploadCount = 0;
};

// One device's server side on an InMemoryServer. A load is conditional: when the copy did not
// change since this device last decoded or stored it, there is nothing to load. The marker moves
// only once a fetched copy decoded, so a copy that failed to decode is fetched again, and only
// within the session that asked.
class InMemoryServerSide : public ZKAbstractServerSide {
  public:
    InMemoryServerSide(InMemoryServer& server, UserDefaults& defaults, std::string identifier = "aws")
        : ZKAbstractServerSide(defaults), server_(server), identifier_(std::move(identifier)) {}

    bool isLogin() const override { return !email_.empty(); }
    std::string loginEmail() const override { return email_; }
    void loginWithEmail(const std::string& email, const std::string& password,
                        Completion completion) override;
    void signUpWithEmail(const std::string& email, const std::string& userName, const std::string& password,
                         bool subscription, Completion completion) override;
    void resetPasswordWithEmail(const std::string& email, Completion completion) override;
    void changePasswordFrom(const std::string& oldPassword, const std::string& newPassword,
                            Completion completion) override;
    void logOut() override;
    void resetSyncInfo() override;
    bool loadedPreviousVersion() const override { return loadedPreviousVersion_; }
    void setLoadedPreviousVersion(bool value) { loadedPreviousVersion_ = value; }
    std::string serverSideIdentifier() const override { return identifier_; }

    using ZKAbstractServerSide::loadData;
    void saveData(Data data, std::uint64_t version, Block completion, FailedBlock failed) override;
    void loadData(LoadedBlock completion, FailedBlock failed) override;
    void loadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) override;
    void allDataLoadData(LoadedBlock completion, Block nothingToLoad, FailedBlock failed) override;

    // Logs in at once, without the account table (for tests that start logged in).
    void setLoggedIn(const std::string& email) { email_ = email; }
    // Called as the numbers of a load or upload are stored.
    std::function<void()> numbersStored;
    void storeTransportMarkers() override {
        if (numbersStored) numbersStored();
    }

  private:
    void load(bool conditional, LoadedBlock completion, Block nothingToLoad, FailedBlock failed);
    void later(std::function<void()> answer);

    InMemoryServer& server_;
    std::string identifier_;
    std::string email_;
    std::optional<std::uint64_t> marker_;
    bool loadedPreviousVersion_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
