#pragma once

#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestCertificate;

// An S3 endpoint and identity service of our own on 127.0.0.1, for what a real server does not
// show: error answers, broken bodies, stalls, and the identity exchanges made.
class FakeAwsServer {
  public:
    struct Request {
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;

        std::string header(const std::string& name) const;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // With a certificate, the server speaks HTTPS.
    explicit FakeAwsServer(const TestCertificate* certificate = nullptr);
    ~FakeAwsServer();

    std::string url() const;
    // Answers the S3 requests; without one, every request gets an empty 200.
    void setS3Handler(Handler handler);
    // Credentials are issued for this long (from Clock::now()).
    void setCredentialsLifetime(double seconds);
    // The identity service answers every call with this status and JSON body.
    void setIdentityFailure(int status, std::string body);
    // Holds the current answer until the server is destroyed; for use inside a handler.
    void stall();

    std::vector<Request> requests() const;
    // The GetCredentialsForIdentity requests: their identity id and developer token.
    std::vector<std::pair<std::string, std::string>> identityExchanges() const;
    std::vector<std::string> identityOperations() const;

  private:
    void answerIdentity(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool https_ = false;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    Handler s3Handler_;
    double credentialsLifetime_ = 3600;
    int identityFailureStatus_ = 0;
    std::string identityFailureBody_;
    std::vector<Request> requests_;
    std::vector<std::pair<std::string, std::string>> identityExchanges_;
    std::vector<std::string> identityOperations_;
};
