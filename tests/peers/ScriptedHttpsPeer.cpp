/*
 * Serves GETs over TLS from a queue that the test fills, and records each target before choosing
 * the answer. Handlers run on the server's threads while the test scripts answers and reads
 * targets from its own, so both sides take mutex_.
 */
#include "tests/peers/ScriptedHttpsPeer.h"

ScriptedHttpsPeer::ScriptedHttpsPeer(const TestCertificateAuthority& authority, const std::string& subjectAltName) {
    // The issued pair is freed when the constructor ends; the server's TLS context holds its own
    // references to both.
    TestCertificateAuthority::Issued issued = authority.issue(subjectAltName);
    server_ = std::make_unique<httplib::SSLServer>(issued.certificate.get(), issued.key.get());
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            targets_.push_back(request.target);
            // A scripted answer is used once, in the order queued; the default is copied, so it
            // stays available for later requests.
            if (scripted_.empty()) {
                answer = default_;
            } else {
                answer = std::move(scripted_.front());
                scripted_.pop_front();
            }
        }
        response.status = answer.status;
        response.set_content(answer.body, "application/octet-stream");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running())
        std::this_thread::yield();
}

ScriptedHttpsPeer::~ScriptedHttpsPeer() {
    server_->stop();
    thread_.join();
}

std::string ScriptedHttpsPeer::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void ScriptedHttpsPeer::script(Answer answer) {
    std::lock_guard lock(mutex_);
    scripted_.push_back(std::move(answer));
}

void ScriptedHttpsPeer::setDefaultAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    default_ = std::move(answer);
}

std::vector<std::string> ScriptedHttpsPeer::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}
