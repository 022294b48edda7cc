/*
 * Runs an HTTP or HTTPS server on a thread of its own and sends all routed requests through one
 * dispatch function. Dispatch records the request, then picks the answer by header: X-Amz-Target
 * leads to answerIdentity, anything else to the handler the test has set. Server threads and the
 * test share the settings and records, so both sides take mutex_ and the getters return copies.
 */
#include "tests/platform/cloud/FakeAwsServer.h"

#include "platform/cloud/CustomIdentityRepository.h"
#include "platform/foundation/Clock.h"
#include "tests/platform/cloud/TestCertificate.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

std::string FakeAwsServer::Request::header(const std::string& name) const {
    // An absent header and an empty one look the same to the caller.
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

FakeAwsServer::FakeAwsServer(const TestCertificate* certificate) : https_(certificate != nullptr) {
    if (certificate) {
        server_ = std::make_unique<httplib::SSLServer>(certificate->certificate(), certificate->key());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
        // The handler is copied under the lock and called after it is released. It may call
        // stall(), and answerIdentity locks too; the mutex is not recursive, so holding it here
        // would deadlock.
        Handler s3Handler;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back({request.method, request.path, request.headers, request.body});
            s3Handler = s3Handler_;
        }
        if (request.has_header("X-Amz-Target")) {
            answerIdentity(request, response);
        } else if (s3Handler) {
            s3Handler(request, response);
        }
    };
    // The pattern matches any path. httplib also sends HEAD requests to the Get routes.
    for (auto route :
         {&httplib::Server::Get, &httplib::Server::Put, &httplib::Server::Post, &httplib::Server::Delete})
        (server_.get()->*route)(".*", dispatch);
    port_ = server_->bind_to_any_port("127.0.0.1"); // listening from here on
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The server ignores a stop() that comes before its loop runs, which would hang the destructor of
    // a test that ends without a request.
    while (!server_->is_running())
        std::this_thread::yield();
}

FakeAwsServer::~FakeAwsServer() {
    {
        // Changing the flag under the lock keeps a handler in stall() from missing the wake-up
        // between its check and its sleep. Stalled handlers are released before the join, which
        // would otherwise wait for them forever.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    server_->stop();
    thread_.join();
}

std::string FakeAwsServer::url() const {
    return (https_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

void FakeAwsServer::setS3Handler(Handler handler) {
    std::lock_guard lock(mutex_);
    s3Handler_ = std::move(handler);
}

void FakeAwsServer::setCredentialsLifetime(double seconds) {
    std::lock_guard lock(mutex_);
    credentialsLifetime_ = seconds;
}

void FakeAwsServer::setIdentityFailure(int status, std::string body) {
    std::lock_guard lock(mutex_);
    // Status 0 brings the normal answers back.
    identityFailureStatus_ = status;
    identityFailureBody_ = std::move(body);
}

void FakeAwsServer::stall() {
    std::unique_lock lock(mutex_);
    // Waiting gives up the mutex, so other requests are still recorded and answered meanwhile.
    released_.wait(lock, [this] { return stopping_; });
}

std::vector<FakeAwsServer::Request> FakeAwsServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::pair<std::string, std::string>> FakeAwsServer::identityExchanges() const {
    std::lock_guard lock(mutex_);
    return identityExchanges_;
}

std::vector<std::string> FakeAwsServer::identityOperations() const {
    std::lock_guard lock(mutex_);
    return identityOperations_;
}

void FakeAwsServer::answerIdentity(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    std::string operation = request.get_header_value("X-Amz-Target");
    // The operation is recorded before the failure check, so refused calls show up here but not in
    // identityExchanges_.
    identityOperations_.push_back(operation);
    if (identityFailureStatus_ != 0) {
        response.status = identityFailureStatus_;
        response.set_content(identityFailureBody_, "application/x-amz-json-1.1");
        return;
    }
    json body = json::parse(request.body);
    json answer;
    if (operation == "AWSCognitoIdentityService.GetId") {
        // GetId is the sole operation told apart; any other target is answered as a request for
        // credentials.
        answer = {{"IdentityId", "us-east-1:anonymous-1"}};
    } else {
        // A request without logins is recorded with an empty token.
        std::string token = body.contains("Logins")
                                ? body["Logins"].value(CustomIdentityRepository::developerLoginKey, "")
                                : std::string();
        identityExchanges_.emplace_back(body["IdentityId"], token);
        // The count includes the exchange just added, so the first answer carries AKID1, secret1
        // and session-1, and a test can tell which exchange a key came from.
        std::string number = std::to_string(identityExchanges_.size());
        answer = {{"IdentityId", body["IdentityId"]},
                  {"Credentials",
                   {{"AccessKeyId", "AKID" + number},
                    {"SecretKey", "secret" + number},
                    {"SessionToken", "session-" + number},
                    {"Expiration", Clock::now() + credentialsLifetime_}}}};
    }
    response.set_content(answer.dump(), "application/x-amz-json-1.1");
}
