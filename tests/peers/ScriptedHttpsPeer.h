#pragma once

#include "tests/peers/TestCertificateAuthority.h"

#include <deque>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A web server over HTTPS on 127.0.0.1 that answers every GET with the next scripted answer (then
// with the default one) and records each request's target ("/path?query", as sent).
class ScriptedHttpsPeer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
    };

    // `subjectAltName` is what the certificate names: another host makes clients refuse it.
    explicit ScriptedHttpsPeer(const TestCertificateAuthority& authority,
                               const std::string& subjectAltName = "IP:127.0.0.1");
    ~ScriptedHttpsPeer();
    ScriptedHttpsPeer(const ScriptedHttpsPeer&) = delete;
    ScriptedHttpsPeer& operator=(const ScriptedHttpsPeer&) = delete;

    // "127.0.0.1:<port>"
    std::string host() const;
    void script(Answer answer);
    void setDefaultAnswer(Answer answer);
    std::vector<std::string> targets() const;

  private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::deque<Answer> scripted_;
    Answer default_{404, "Not found"};
    std::vector<std::string> targets_;
};
