#pragma once

#include "platform/cloud/ClientConfiguration.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method;
    std::string url; // already percent-encoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;     // sent when bodyFile is empty
    std::string bodyFile; // a file streamed as the body
    // The most a body for the sink may hold, announced or received (0: no cap): more stops the
    // transfer before the first byte past it, or before any byte when its length says so.
    std::size_t maxSinkBytes = 0;
    // Once set (from any thread), the transfer ends within about a second as failed: its owner is
    // going and will not wait for the server's time-outs.
    const std::atomic<bool>* cancelled = nullptr;
};

struct HttpResponse {
    long status = 0;                            // 0: no answer came
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;                           // unless a sink took it
    std::string transportError;                 // why the transfer failed; empty when it completed
    bool bodyTooLarge = false;                  // stopped by a cap on the body

    bool isSuccess() const { return transportError.empty() && status >= 200 && status < 300; }
    std::string header(const std::string& lowerCaseName) const;
};

// One HTTP(S) connection cache over libcurl. Certificates are always verified; every transfer has
// the configuration's connect and stall time-outs and its overall deadline, a body kept in memory
// is bounded by its cap and one for the sink by the request's; a 2xx answer that announces a longer
// body is refused before its body is read. Redirects are not followed. A request whose answer arrives garbled
// on a kept connection (its server sent bytes past the last answer's end) is asked once more on a
// new one, unless it is a POST. Thread-safe: requests run one at a time.
class HttpClient {
  public:
    // Receives the body of a 2xx answer in pieces; answering false stops the transfer.
    using BodySink = std::function<bool(std::string_view chunk)>;

    explicit HttpClient(const ClientConfiguration& configuration);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Without a sink, the body is kept in the response.
    HttpResponse send(const HttpRequest& request, const BodySink& sink = {});

  private:
    ClientConfiguration configuration_;
    std::mutex mutex_;
    void* curl_;
};
