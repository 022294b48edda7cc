/*
 * Each request passes through handle(), which records it and then tries the armed faults in a
 * fixed order: stall, failure, streamed GET, kept PUT. A request that meets none of them is
 * relayed by forward(). Handlers run on the server's threads while the test arms and releases
 * faults from its own, so the shared state sits under mutex_, and one condition variable wakes
 * both stalled requests and failures awaiting release. Relaying happens without the lock, so a
 * slow target doesn't block the test or other requests.
 */
#include "tests/peers/FaultProxy.h"

#include <algorithm>
#include <strings.h>
#include <utility>

namespace {

// Hop-by-hop and framing headers the forwarding client sets itself.
bool isForwarded(const std::string& name) {
    for (const char* own : {"Host", "Content-Length", "Content-Type", "Connection", "Expect",
                            "Transfer-Encoding", "Accept-Encoding", "Keep-Alive"})
        if (strcasecmp(name.c_str(), own) == 0) return false;
    return true;
}

httplib::Headers forwardedHeaders(const httplib::Headers& headers) {
    httplib::Headers kept;
    // Headers is a multimap, so a name sent several times keeps all of its values.
    for (const auto& [name, value] : headers)
        if (isForwarded(name)) kept.emplace(name, value);
    return kept;
}

} // namespace

FaultProxy::FaultProxy(const std::string& target) : target_(target) {
    server_ = std::make_unique<httplib::Server>();
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    server_->Get(".*", handler); // and HEAD
    server_->Put(".*", handler);
    server_->Post(".*", handler);
    server_->Delete(".*", handler);
    // Binding comes before the thread starts, so port_ is settled by the time url() can be called.
    // The wait below ensures the loop is running before the destructor can ask it to stop.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running())
        std::this_thread::yield();
}

FaultProxy::~FaultProxy() {
    // Requests still waiting on the condition variable occupy server threads. They must be let go
    // first, or the server could not finish them and join() would never return.
    endStall();
    releaseFailure();
    server_->stop();
    thread_.join();
}

std::string FaultProxy::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FaultProxy::failNext(const std::string& method, int status, std::string body) {
    std::lock_guard lock(mutex_);
    // One failure is kept per method, so arming a second before the first is used replaces it.
    failures_[method] = {status, std::move(body)};
}

void FaultProxy::failNextOnRelease(const std::string& method, int status, std::string body) {
    std::lock_guard lock(mutex_);
    failures_[method] = {status, std::move(body), true};
    // Clears an earlier release, which would otherwise let this failure through without waiting.
    // The flag is shared by all methods, so one release frees every failure that waits.
    failureReleased_ = false;
}

void FaultProxy::releaseFailure() {
    std::lock_guard lock(mutex_);
    failureReleased_ = true;
    stallEnded_.notify_all();
}

int FaultProxy::waitingFailures() const {
    std::lock_guard lock(mutex_);
    return waitingFailures_;
}

void FaultProxy::streamNextGet(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    streamNext_ = bytes;
}

void FaultProxy::holdNextPut() {
    std::lock_guard lock(mutex_);
    holdPut_ = true;
}

int FaultProxy::releaseHeld() {
    // The upload is taken out under the lock and sent after it is dropped, since forward() waits
    // on the network. A second call finds nothing and answers 0.
    std::optional<Held> held;
    {
        std::lock_guard lock(mutex_);
        held.swap(held_);
    }
    if (!held) return 0;
    // No response to fill in: the client had its 200 when the upload was kept.
    return forward("PUT", held->target, held->headers, held->body, held->contentType, nullptr);
}

void FaultProxy::stall(const std::string& method) {
    std::lock_guard lock(mutex_);
    stalledMethod_ = method;
}

void FaultProxy::endStall() {
    std::lock_guard lock(mutex_);
    stalledMethod_.clear();
    stallEnded_.notify_all();
}

int FaultProxy::stalledRequests() const {
    std::lock_guard lock(mutex_);
    return stalled_;
}

void FaultProxy::reshapeEntityTags(TagReshape reshape) {
    std::lock_guard lock(mutex_);
    reshapeTags_ = std::move(reshape);
}

std::vector<std::string> FaultProxy::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FaultProxy::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void FaultProxy::handle(const httplib::Request& request, httplib::Response& response) {
    const httplib::Headers headers = forwardedHeaders(request.headers);
    const std::string contentType = request.get_header_value("Content-Type");
    {
        // A unique_lock, because the waits below must give up the mutex while they sleep;
        // otherwise no other request, and no release from the test, could get in.
        std::unique_lock lock(mutex_);
        requests_.push_back(request.method + " " + request.path);
        // Checked before the failures, so a stalled request doesn't use one up. The wait ends only
        // when the method is cleared: stalling another method meanwhile leaves these requests
        // waiting. The counter is not lowered afterwards.
        if (!stalledMethod_.empty() && request.method == stalledMethod_) {
            ++stalled_;
            stallEnded_.wait(lock, [this] { return stalledMethod_.empty(); });
            response.status = 503;
            return;
        }
        if (auto found = failures_.find(request.method); found != failures_.end()) {
            // Taken out of the map before any wait. While this request sleeps without the lock,
            // another of the same method is relayed normally, and the test can already arm the
            // next failure.
            const Failure failure = std::move(found->second);
            failures_.erase(found);
            if (failure.onRelease) {
                ++waitingFailures_;
                stallEnded_.wait(lock, [this] { return failureReleased_; });
                --waitingFailures_;
            }
            response.status = failure.status;
            if (!failure.body.empty()) response.set_content(failure.body, "application/xml");
            return;
        }
        // Zero means that no stream is armed; the exchange below disarms it, so just one GET is
        // streamed.
        if (request.method == "GET" && streamNext_) {
            const std::size_t total = std::exchange(streamNext_, 0);
            // The provider runs after handle() has returned and the lock is gone, which is why
            // streamed_ is atomic and the total is captured by value. For 100000 bytes it writes
            // 65536, then 34464, and the call at offset 100000 ends the answer.
            response.set_chunked_content_provider(
                "application/octet-stream", [this, total](std::size_t offset, httplib::DataSink& sink) {
                    static const std::string piece(64 * 1024, 'x');
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    const std::size_t size = std::min(piece.size(), total - offset);
                    // A failed write means the client is gone. Returning false ends the stream,
                    // and the piece isn't counted.
                    if (!sink.write(piece.data(), size)) return false;
                    streamed_ += size;
                    return true;
                });
            return;
        }
        if (request.method == "PUT" && holdPut_) {
            holdPut_ = false;
            // Everything needed to repeat the request later is copied, as the request object
            // doesn't outlive the handler. An upload still kept from before is replaced and never
            // delivered.
            held_ = Held{request.target, headers, request.body, contentType};
            response.status = 200;
            return;
        }
    }
    if (forward(request.method, request.target, headers, request.body, contentType, &response) == 0)
        response.status = 502;
}

int FaultProxy::forward(const std::string& method, const std::string& target, const httplib::Headers& headers,
                        const std::string& body, const std::string& contentType,
                        httplib::Response* response) {
    httplib::Client client(target_);
    // The target is already encoded as the client sent it and has to reach the server unchanged.
    client.set_url_encode(false);
    httplib::Result result = [&] {
        if (method == "HEAD") return client.Head(target, headers);
        if (method == "PUT") return client.Put(target, headers, body, contentType.c_str());
        if (method == "POST") return client.Post(target, headers, body, contentType.c_str());
        if (method == "DELETE") return client.Delete(target, headers, body, contentType.c_str());
        return client.Get(target, headers);
    }();
    if (!result) return 0;
    if (response) {
        // The function is copied under the lock and called outside it, so it may use the proxy
        // itself without a deadlock.
        TagReshape reshapeTags;
        {
            std::lock_guard lock(mutex_);
            reshapeTags = reshapeTags_;
        }
        response->status = result->status;
        // The server's framing headers are dropped because this proxy frames its own answer.
        // Content-Type passes although isForwarded() refuses it, since a HEAD answer gets it from
        // nowhere else.
        for (const auto& [name, value] : result->headers) {
            if (reshapeTags && strcasecmp(name.c_str(), "ETag") == 0) {
                if (std::string tag = reshapeTags(method, value); !tag.empty())
                    response->set_header("etag", tag);
            } else if (isForwarded(name) || strcasecmp(name.c_str(), "Content-Type") == 0) {
                response->set_header(name, value);
            }
        }
        if (method != "HEAD") response->set_content(result->body, result->get_header_value("Content-Type"));
    }
    return result->status;
}
