#pragma once

#include <optional>
#include <string>

class UserDefaults;

// Reports a few facts about the installation to the account service: the public device information
// once per change, a "last used" ping at most every three days, the push device token once per
// token, newsletter sign-ups. A report is a GET whose whole content is its address; addresses wait
// in the defaults ("sendqueue"), oldest first, and leave it only when the service answers that it
// processed them ("urlhistory" remembers those). One request at a time; every change of the queue
// happens on the main thread. Addresses are in account-service-protocol.md.
class ZKUserTracker {
  public:
    // Where reports go: the account service's host and access token.
    struct Server {
        std::string host;
        std::string token;
        std::string caFile; // extra authorities (PEM); empty: the system's
        long timeoutSeconds = 60;
    };

    // The shared tracker, on the standard defaults; sends nothing until it has a server.
    static ZKUserTracker& instance();
    // It must outlive the requests it starts (the shared one lives as long as the process).
    explicit ZKUserTracker(UserDefaults& defaults);
    ZKUserTracker(const ZKUserTracker&) = delete;
    ZKUserTracker& operator=(const ZKUserTracker&) = delete;

    void setServer(Server server);
    // Whether reports have an account service to go to.
    bool hasServer() const { return !server_.host.empty(); }

    // The launch report: the public information when it changed, else "last used" once in three days.
    void trackPublicInfo();
    // `token` holds the raw token bytes.
    void trackDeviceToken(const std::string& token);
    void subscribeUserWithNameAndEmail(const std::string& name, const std::string& email);
    void unsubscribe();
    // Sends the queue's head unless a request is in flight.
    void performRequestsFromQueue();
    bool performingRequest() const { return performingRequest_; }

    std::optional<std::string> publicInfoRequestURL() const;
    std::optional<std::string> lastUsedRequestURL() const;
    std::optional<std::string> deviceTokenRequestURL(const std::string& token) const;
    std::optional<std::string> subscribeRequestURLForNameAndEmail(const std::string& name,
                                                                  const std::string& email) const;
    std::optional<std::string> unsubscribeRequestURL() const;
    static std::string hexadecimalStringFromData(const std::string& bytes);
    // Whether the reply's last "<br>"-separated piece is exactly "Processed".
    static bool isProcessedReply(const std::string& reply);

  private:
    std::optional<std::string> startURL(const char* path) const;
    void performRequest(const std::string& url);
    void addUrlToQueue(const std::string& url);
    std::optional<std::string> nextUrlFromQueue();
    bool isUrlAlreadySent(const std::string& url) const;
    void urlSent(const std::string& url);

    UserDefaults& defaults_;
    Server server_;
    bool performingRequest_ = false;
};
