#include "platform/cloud/HttpClient.h"

#include "tests/platform/cloud/FakeAwsServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr std::size_t kCap = 64 * 1024;

// Answers what a broken or hostile server would, by path; "/ok" answers normally.
void misbehave(const httplib::Request& request, httplib::Response& response, const std::string& elsewhere) {
    if (request.path == "/ok") {
        response.set_content("ok", "text/plain");
    } else if (request.path == "/large-error") {
        response.status = 500;
        response.set_content(std::string(kCap + 1, 'x'), "application/xml");
    } else if (request.path == "/endless") {
        response.set_chunked_content_provider("application/xml", [](size_t, httplib::DataSink& sink) {
            static const std::string piece(16 * 1024, 'y');
            return sink.write(piece.data(), piece.size()); // until the client hangs up
        });
    } else if (request.path == "/trickle") {
        response.set_chunked_content_provider("application/xml", [](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250)); // the peer's pace, not the test's
            return sink.write("z", 1);
        });
    } else if (request.path == "/redirect") {
        response.status = 302;
        response.set_header("Location", elsewhere + "/ok");
    }
}

} // namespace

TEST(HttpClient, MisbehavingServersFailPromptlyWithBoundedMemoryAndTheNextRequestWorks) {
    FakeAwsServer server, elsewhere;
    server.setS3Handler([&](const httplib::Request& request, httplib::Response& response) {
        misbehave(request, response, elsewhere.url());
    });
    struct Case {
        const char* path;
        long deadlineSeconds;
        long status;
        const char* error;
    };
    // Generous deadlines where another bound must end the request first.
    const std::vector<Case> cases = {
        {"/large-error", 60, 500, "The answer was larger than 65536 bytes."},
        {"/endless", 60, 200, "The answer was larger than 65536 bytes."},
        {"/trickle", 1, 200, "timed out"},
        {"/redirect", 60, 302, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ClientConfiguration configuration;
        configuration.maxBodyBytes = kCap;
        configuration.requestTimeoutSeconds = c.deadlineSeconds;
        HttpClient client(configuration);

        HttpResponse response = client.send({"GET", server.url() + c.path, {}, {}, {}});
        EXPECT_FALSE(response.isSuccess());
        EXPECT_EQ(response.status, c.status);
        EXPECT_NE(response.transportError.find(c.error), std::string::npos) << response.transportError;
        EXPECT_LE(response.body.size(), kCap);

        HttpResponse next = client.send({"GET", server.url() + "/ok", {}, {}, {}});
        EXPECT_TRUE(next.isSuccess()) << next.transportError;
        EXPECT_EQ(next.body, "ok");
    }
    EXPECT_TRUE(elsewhere.requests().empty()) << "the redirect is not followed";
}
