#include "tests/platform/cloud/S3ServerEnvironment.h"

#include "tests/platform/cloud/ChildProcess.h"
#include "tests/platform/cloud/TestPython.h"

namespace {

std::string serverUrl;
std::string startFailure = "moto's server was not started";

// Registered before main runs, so every test of the program has the server.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new S3ServerEnvironment);

} // namespace

const std::string& S3ServerEnvironment::url() {
    return serverUrl;
}

const std::string& S3ServerEnvironment::failure() {
    return startFailure;
}

void S3ServerEnvironment::SetUp() {
    // A failure here would only mark the tests skipped; each test fails with it instead.
    try {
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{pythonWithModule("moto"), cloudTestFile("moto_peer.py"), bucket});
    } catch (const std::exception& e) {
        startFailure = e.what();
        return;
    }
    std::string port;
    if (!server_->readLine(port) || port.empty()) {
        startFailure = "moto's server did not start (see its output above)";
        return;
    }
    serverUrl = "http://127.0.0.1:" + port;
    startFailure.clear();
}

void S3ServerEnvironment::TearDown() {
    if (!server_) return;
    server_->closeInput(); // the peer stops its server and exits
    server_->wait();
    server_.reset();
}
