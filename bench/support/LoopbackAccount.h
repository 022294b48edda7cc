// moto's object store and the fake account service on 127.0.0.1 holding one account, for the
// benches that talk to the cloud as a device does (so build with the tests too).
#pragma once

#include "sync/ZKAWSStorage.h"
#include "tests/platform/cloud/ChildProcess.h"
#include "tests/platform/cloud/TestPython.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/sync/account/AccountFixture.h"

#include <optional>
#include <stdexcept>
#include <string>

class LoopbackAccount {
  public:
    static constexpr const char* kBucket = "trellune-bench";
    static constexpr const char* kEmail = "bench@example.com";
    static constexpr const char* kPassword = "bench password";

    LoopbackAccount() {
        std::string port;
        if (!moto_.readLine(port) || port.empty()) throw std::runtime_error("moto's server did not start");
        authority_.writePem(home_.path() + "/authority.pem");
        service_.addAccount(kEmail, MD5Digest(kPassword));
        settings_ = accountSettings(service_, home_.path() + "/authority.pem");
        settings_.bucket = kBucket;
        settings_.cloud.s3Endpoint = settings_.cloud.identityEndpoint = "http://127.0.0.1:" + port;
    }
    ~LoopbackAccount() { moto_.closeInput(); }

    const std::string& home() const { return home_.path(); }
    MainLoop& loop() { return loop_; }
    // One device's way to the peers; its secrets stay in memory.
    std::shared_ptr<ZKAWSStorage> storage() const {
        return ZKAWSStorage::create(settings_, std::make_shared<InMemorySecretStore>());
    }

    // Logs in a server side or an engine, running the loop until the answer.
    template <class Client> void logIn(Client& client) {
        std::optional<bool> answer;
        client.loginWithEmail(kEmail, kPassword, [&](bool ok, const auto&) { answer = ok; });
        if (!loop_.runUntil([&] { return answer.has_value(); }) || !*answer)
            throw std::runtime_error("no login");
    }

  private:
    TemporaryHome home_;
    MainLoop loop_;
    ChildProcess moto_{{pythonWithModule("moto"), cloudTestFile("moto_peer.py"), kBucket}};
    TestCertificateAuthority authority_;
    FakeAccountService service_{authority_};
    ZKAWSConfiguration settings_;
};
