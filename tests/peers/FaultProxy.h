#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A plain HTTP proxy on 127.0.0.1 in front of a test server (the S3 peer), which injects faults
// when told: a failure status for the next request of a method (at once, or only when the test
// releases it, so that the test can act while the client waits), or an upload acknowledged at once
// but delivered to the server only when the test releases it (an upload still on its way while
// another device's lands).
class FaultProxy {
  public:
    // `target`: "http://127.0.0.1:<port>".
    explicit FaultProxy(const std::string& target);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::string url() const;
    // The next request of `method` ("HEAD", "PUT"...) gets `status` with `body` (XML when given).
    void failNext(const std::string& method, int status, std::string body = {});
    // The same failure, but the request waits for releaseFailure() (or the proxy's end) before it
    // gets it.
    void failNextOnRelease(const std::string& method, int status, std::string body = {});
    void releaseFailure();
    // The requests waiting for releaseFailure().
    int waitingFailures() const;
    // The next GET is answered 200 with `bytes` bytes, their length unannounced (chunked), sent
    // until the client hangs up.
    void streamNextGet(std::size_t bytes);
    // What the streamed answers sent before they ended.
    std::size_t streamedBytes() const { return streamed_; }
    // The next PUT is answered 200 at once and kept.
    void holdNextPut();
    // Delivers the kept PUT; answers the server's status (0: nothing kept or no answer).
    int releaseHeld();
    // The server's entity tags reach the client as `reshape` answers them for the request's method
    // (as a proxy that re-encodes answers, or a store of its own, spells them); an empty answer
    // leaves the tag out.
    using TagReshape = std::function<std::string(const std::string& method, const std::string& tag)>;
    void reshapeEntityTags(TagReshape reshape);
    // From now on every request of `method` ("PUT": an upload, "GET": a download) gets no answer
    // (it stalls) until endStall(), which answers them 503; the proxy's end does too.
    void stall(const std::string& method);
    void endStall();
    // The requests stalled so far.
    int stalledRequests() const;
    // "METHOD /path" of every request, in order.
    std::vector<std::string> requests() const;
    void clearRequests();

  private:
    struct Held {
        std::string target;
        httplib::Headers headers;
        std::string body;
        std::string contentType;
    };
    void handle(const httplib::Request& request, httplib::Response& response);
    int forward(const std::string& method, const std::string& target, const httplib::Headers& headers,
                const std::string& body, const std::string& contentType, httplib::Response* response);

    const std::string target_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    struct Failure {
        int status;
        std::string body;
        bool onRelease = false;
    };
    std::map<std::string, Failure> failures_;
    bool holdPut_ = false;
    std::string stalledMethod_;
    int stalled_ = 0;
    std::condition_variable stallEnded_; // and a failure released
    int waitingFailures_ = 0;
    bool failureReleased_ = false;
    std::size_t streamNext_ = 0;
    std::atomic<std::size_t> streamed_ = 0;
    std::optional<Held> held_;
    TagReshape reshapeTags_;
    std::vector<std::string> requests_;
};
