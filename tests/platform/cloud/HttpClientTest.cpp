/*
 * Checks that HttpClient stays bounded and usable when a server misbehaves. FakeAwsServer with
 * misbehave supplies oversized, endless, slow and redirecting answers, while OverlongFirstAnswer
 * writes raw bytes to a socket to break the framing of an answer. The tests look at the error, at
 * how much of the body was let through, and in several cases at a second request on the same
 * client, which must succeed.
 */
#include "platform/cloud/HttpClient.h"

#include "tests/peers/SilentListener.h"
#include "tests/platform/cloud/FakeAwsServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// 65536 bytes, the number the expected error messages spell out.
constexpr std::size_t kCap = 64 * 1024;

// Answers what a broken or hostile server would, by path; "/ok" answers normally.
void misbehave(const httplib::Request& request, httplib::Response& response, const std::string& elsewhere) {
    if (request.path == "/ok") {
        response.set_content("ok", "text/plain");
    } else if (request.path == "/large-error") {
        response.status = 500;
        // One byte over the cap, the smallest body that must be refused.
        response.set_content(std::string(kCap + 1, 'x'), "application/xml");
    } else if (request.path == "/endless") {
        response.set_chunked_content_provider("application/xml", [](size_t, httplib::DataSink& sink) {
            static const std::string piece(16 * 1024, 'y');
            return sink.write(piece.data(), piece.size()); // until the client hangs up
        });
    } else if (request.path == "/announced") {
        // Announces 16 times the cap, 1048576 bytes, so the client can refuse from the header
        // alone.
        response.set_content_provider(kCap * 16, "application/octet-stream",
                                      [](size_t, size_t length, httplib::DataSink& sink) {
                                          static const std::string piece(16 * 1024, 'a');
                                          // The last piece is cut to the length still owed, so the
                                          // body matches what was announced.
                                          return sink.write(piece.data(), std::min(length, piece.size()));
                                      });
    } else if (request.path == "/trickle") {
        response.set_chunked_content_provider("application/xml", [](size_t, httplib::DataSink& sink) {
            // Four bytes a second keep the connection active, so a limit on silence alone would
            // not stop this answer; the limit on the whole request has to.
            std::this_thread::sleep_for(std::chrono::milliseconds(250)); // the peer's pace, not the test's
            return sink.write("z", 1);
        });
    } else if (request.path == "/redirect") {
        response.status = 302;
        response.set_header("Location", elsewhere + "/ok");
    }
}

// A keep-alive server on 127.0.0.1 whose first answer is followed, a moment later, by bytes past
// its Content-Length; every later answer is sound.
class OverlongFirstAnswer {
  public:
    OverlongFirstAnswer() : listener_(listenOnLoopback(port_)) {
        // The thread starts in the constructor's body because it uses the mutex and vectors
        // declared after it, which do not exist yet during the initialiser list.
        acceptor_ = std::thread([this] {
            // The loop ends when the destructor shuts the listener down and accept fails.
            for (int connection; (connection = ::accept(listener_, nullptr, nullptr)) >= 0;) {
                std::lock_guard lock(mutex_);
                connections_.push_back(connection);
                servers_.emplace_back([this, connection] { serve(connection); });
            }
        });
    }
    ~OverlongFirstAnswer() {
        ::shutdown(listener_, SHUT_RDWR);
        // With the acceptor gone, no connection can be added any more. Shutting the connections
        // down then ends the recv in their threads, and the descriptors are closed only after the
        // joins, so no thread can touch a reused number.
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (int connection : connections_)
            ::shutdown(connection, SHUT_RDWR);
        for (auto& server : servers_)
            server.join();
        for (int connection : connections_)
            ::close(connection);
        ::close(listener_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    void serve(int connection) {
        std::string received;
        char buffer[4096];
        for (ssize_t n; (n = ::recv(connection, buffer, sizeof buffer, 0)) > 0;) {
            received.append(buffer, std::size_t(n));
            // A request ends at its blank line, since these GETs have no body. The inner loop
            // copes with a head that arrives in parts and with several heads in one read.
            for (std::size_t end; (end = received.find("\r\n\r\n")) != std::string::npos;) {
                received.erase(0, end + 4);
                // The flag belongs to the whole server, not to a connection, so exactly one
                // request gets the overlong answer even if the client opens a new connection.
                if (answered_.exchange(true)) {
                    send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext");
                } else {
                    send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst");
                    // The pause lets the client finish the five announced bytes, so the extra ones
                    // reach a connection it already regards as idle.
                    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the client is done
                    send(connection, "EXTRA");
                }
            }
        }
    }
    // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE and
    // end the test program.
    static void send(int connection, std::string_view bytes) {
        ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    int port_ = 0; // before the listener, which sets it
    int listener_ = -1;
    std::atomic<bool> answered_ = false;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> connections_;
    std::vector<std::thread> servers_;
};

} // namespace

// After a server sent bytes past its answer's Content-Length, the next request on the same
// connection failed ("Received HTTP/0.9").
TEST(HttpClient, BytesPastAnAnswersEndDoNotSpoilTheNextRequest) {
    OverlongFirstAnswer server;
    HttpClient client{ClientConfiguration{}};
    HttpResponse first = client.send({"GET", server.url(), {}, {}, {}});
    EXPECT_TRUE(first.isSuccess()) << first.transportError;
    EXPECT_EQ(first.body, "first");
    // Uses the same client, so a connection it kept would now hold the stray bytes.
    HttpResponse next = client.send({"GET", server.url(), {}, {}, {}});
    EXPECT_TRUE(next.isSuccess()) << next.transportError;
    EXPECT_EQ(next.body, "next");
}

// Its owner going (the application's quit) had to wait for the server's time-outs.
TEST(HttpClient, ACancelledRequestEndsWhileTheServerStillHoldsIt) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> arrived = 0;
    FakeAwsServer server; // goes before what its handler uses
    server.setS3Handler([&](const httplib::Request&, httplib::Response& response) {
        ++arrived;
        released.wait();
        response.set_content("late", "text/plain");
    });
    // The deleter runs even for a null pointer. Declared after the server, this guard is destroyed
    // before it and releases the handler, which the server's destructor would otherwise wait for.
    const std::shared_ptr<void> letGo(nullptr, [&](void*) { release.set_value(); });
    HttpClient client{ClientConfiguration{}};
    std::atomic<bool> cancelled = false;
    HttpRequest request{"GET", server.url() + "/held", {}, {}, {}};
    request.cancelled = &cancelled;
    // send blocks until the request ends, so it runs on another thread while this one cancels.
    auto sent = std::async(std::launch::async, [&] { return client.send(request); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Cancelling before the request arrives would not test one that the server holds. The deadline
    // turns a request that never arrives into a failure instead of a hang.
    while (arrived == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(arrived, 1);
    cancelled = true;
    // The handler is still waiting here, so send can return only because of the cancellation, not
    // because of an answer.
    const HttpResponse response = sent.get();
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.transportError, "The request was cancelled.");
}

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
        // A new client for each row, so the request to /ok below follows this row's failure and no
        // other.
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
    // The second server records whatever reaches it, so an empty list proves that the client
    // stayed with the 302.
    EXPECT_TRUE(elsewhere.requests().empty()) << "the redirect is not followed";
}

// A body for the sink (a download's file) was taken whole, however large: the cap held only for
// bodies kept in memory.
TEST(HttpClient, BodyForTheSinkIsRefusedUnreadWhenItsLengthPassesTheCapElseStoppedThere) {
    FakeAwsServer server;
    server.setS3Handler([&](const httplib::Request& request, httplib::Response& response) {
        misbehave(request, response, server.url());
    });
    struct Case {
        const char* method;
        const char* path;
        bool success;
        std::size_t mostSunk;
    };
    // An announced length over the cap is refused before the sink sees a byte. An endless answer
    // has no length to check, so up to 65536 bytes may reach the sink first.
    const std::vector<Case> cases = {
        {"GET", "/announced", false, 0},
        {"GET", "/endless", false, kCap},
        {"HEAD", "/announced", true, 0}, // a HEAD's length is the object's, with no body
    };
    HttpClient client{ClientConfiguration{}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        std::size_t sunk = 0;
        // The last value is the cap for this one request; the client's own configuration keeps its
        // defaults.
        HttpRequest request{c.method, server.url() + c.path, {}, {}, {}, kCap};
        HttpResponse response = client.send(request, [&](std::string_view chunk) {
            sunk += chunk.size();
            // The sink accepts each chunk, so the refusal has to come from the client.
            return true;
        });
        EXPECT_EQ(response.isSuccess(), c.success) << response.transportError;
        EXPECT_EQ(response.bodyTooLarge, !c.success);
        if (!c.success) {
            EXPECT_EQ(response.transportError, "The answer was larger than 65536 bytes.");
        }
        EXPECT_LE(sunk, c.mostSunk);
    }
}
