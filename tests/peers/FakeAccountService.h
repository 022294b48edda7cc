#pragma once

#include "tests/peers/TestCertificateAuthority.h"

#include <condition_variable>
#include <deque>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The account service over HTTPS on 127.0.0.1, with a certificate from a test authority: the five
// account endpoints and the usage-tracking paths. "st" is checked per path; values are decoded as a
// form decoder does ("+" is a space). It keeps accounts (e-mail -> password hash), records every
// request line, and answers scripted texts, broken bodies or delays when told.
class FakeAccountService {
  public:
    struct Tokens {
        std::string account = "acct0tkn1";
        std::string changePassword = "chpw0tkn2";
        std::string deleteAccount = "dele0tkn3";
    };
    // One request: its path and its fields in the order sent, values decoded.
    struct Line {
        std::string path;
        std::vector<std::pair<std::string, std::string>> fields;

        std::string field(const std::string& name) const;
        // "path name=value name=value ..."
        std::string text() const;
    };
    struct Answer {
        enum class Kind { Text, BrokenBody, Delay, Held };
        Kind kind = Kind::Text;
        std::string body;
        double delaySeconds = 0; // Delay: then answers `body`

        static Answer text(std::string body) { return {Kind::Text, std::move(body), 0}; }
        static Answer brokenBody() { return {Kind::BrokenBody, {}, 0}; }
        static Answer delayed(double seconds, std::string body) {
            return {Kind::Delay, std::move(body), seconds};
        }
        // The service's own answer, once the test calls releaseHeld().
        static Answer held() { return {Kind::Held, {}, 0}; }
    };

    // `subjectAltName` is what the server's certificate names: another host makes clients refuse it.
    explicit FakeAccountService(const TestCertificateAuthority& authority,
                                const std::string& subjectAltName = "IP:127.0.0.1");
    ~FakeAccountService();

    // "127.0.0.1:<port>": the account host of the client's settings.
    std::string host() const;
    const Tokens& tokens() const { return tokens_; }

    void addAccount(const std::string& email, const std::string& hash);
    bool hasAccount(const std::string& email) const;
    std::string accountHash(const std::string& email) const;
    // The identity id the service issues for an account.
    static std::string identityIdFor(const std::string& email);

    // The next request to `path` gets this answer instead of the service's own.
    void script(const std::string& path, Answer answer);
    // Every request to `path` gets this answer.
    void setAnswer(const std::string& path, Answer answer);
    // Lets every held answer go.
    void releaseHeld();

    std::vector<Line> lines() const;
    std::vector<std::string> paths() const;
    void clearLines();
    // The most requests that were being answered at one time.
    int mostConcurrentRequests() const;

  private:
    void answer(const httplib::Request& request, httplib::Response& response);
    std::string serviceAnswer(const Line& line);
    std::string expectedToken(const std::string& path) const;

    const Tokens tokens_{};
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::string, std::string> accounts_;
    std::map<std::string, std::deque<Answer>> scripted_;
    std::map<std::string, Answer> fixed_;
    std::vector<Line> lines_;
    int inFlight_ = 0;
    int mostInFlight_ = 0;
    int issued_ = 0;
    int releases_ = 0;
};
