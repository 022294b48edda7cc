/*
 * Sends one request at a time over a long-lived libcurl handle and gathers the answer into an
 * HttpResponse. send() configures the handle, and libcurl then calls back with a Transfer as the
 * shared state: onHeader collects headers, onBody stores or forwards the body, onRead supplies an
 * upload and onProgress looks for cancellation. A callback that refuses to go on makes libcurl
 * fail the transfer, and marks in the Transfer let send() report the reason. Size caps apply first
 * to the announced length, then to the bytes that arrive.
 */
#include "platform/cloud/HttpClient.h"

#include "platform/foundation/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {

// Global initialisation has to come before any handle is made and is not thread-safe in every
// libcurl, so the first client does it while others wait.
void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The state of one send(), which the callbacks reach through their user pointer. It lives on
// send()'s stack and must outlast the transfer.
struct Transfer {
    HttpResponse response;
    const HttpClient::BodySink* sink = nullptr;
    CURL* curl = nullptr;
    std::FILE* source = nullptr;
    std::size_t maxBodyBytes = 0;
    std::size_t maxSinkBytes = SIZE_MAX;
    // Counted separately because a body given to the sink leaves response.body empty.
    std::size_t sunk = 0;
    bool headOnly = false;
    bool sinkStopped = false;
    std::size_t refusedOver = 0; // the cap the body passed; 0 while none did
    const std::atomic<bool>* cancelled = nullptr;
};

long statusOf(const Transfer& transfer) {
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// A 2xx body goes to the sink when there is one; any other is kept in memory.
bool sinking(const Transfer& transfer, long status) {
    // The pointer leads to send()'s parameter, which may be an empty function, hence the second
    // test.
    return transfer.sink && *transfer.sink && status >= 200 && status < 300;
}

std::size_t capOf(const Transfer& transfer, long status) {
    return sinking(transfer, status) ? transfer.maxSinkBytes : transfer.maxBodyBytes;
}

// Whether the answer's announced length passes its cap; only a 2xx answer to a request with a body
// announces the body that follows (a HEAD's or a 304's length is the object's).
bool announcesTooMuch(Transfer& transfer) {
    const long status = statusOf(transfer);
    if (transfer.headOnly || status < 200 || status >= 300 || status == 204) return false;
    const std::string length = transfer.response.header("content-length");
    unsigned long long bytes = 0;
    // A length that is missing, not all digits or too large for the type counts as not announced;
    // onBody still enforces the cap on what arrives.
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), bytes);
    if (error != std::errc() || end != length.data() + length.size() || bytes <= capOf(transfer, status))
        return false;
    transfer.refusedOver = capOf(transfer, status);
    return true;
}

std::string trimmed(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        transfer->response.headers.clear(); // a new answer (after "100 Continue")
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string name(trimmed(line.substr(0, colon)));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // Names are kept in lower case, the form header() looks up. A repeated header keeps its
        // last value.
        transfer->response.headers[name] = trimmed(line.substr(colon + 1));
    } else if (trimmed(line).empty() && announcesTooMuch(*transfer)) {
        return 0; // the headers' end: nothing of the body read yet
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string_view chunk(data, size * count);
    const long status = statusOf(*transfer);
    const bool sinking = ::sinking(*transfer, status);
    const std::size_t taken = sinking ? transfer->sunk : transfer->response.body.size();
    // Subtracting avoids an overflowing sum, and cannot wrap because accepted chunks never take
    // the total past the cap. With a cap of 100 and 90 taken, a chunk of 10 passes and one of 11
    // ends the transfer.
    if (chunk.size() > capOf(*transfer, status) - taken) {
        transfer->refusedOver = capOf(*transfer, status);
        return 0;
    }
    if (!sinking) {
        transfer->response.body.append(chunk);
    } else if ((*transfer->sink)(chunk)) {
        transfer->sunk += chunk.size();
    } else {
        // Lets send() tell a sink that refused from a body over its cap; libcurl sees the same
        // short count for both.
        transfer->sinkStopped = true;
        return 0;
    }
    return chunk.size();
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t read = std::fread(buffer, 1, size * count, transfer->source);
    // fread() gives 0 at the end of the file and on an error alike. Returning 0 for an error would
    // tell libcurl that the body was complete.
    if (read == 0 && std::ferror(transfer->source)) return CURL_READFUNC_ABORT;
    return read;
}

// Called while connecting and waiting too, about once a second at least.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(user);
    // A non-zero answer ends the transfer with CURLE_ABORTED_BY_CALLBACK.
    return transfer->cancelled && transfer->cancelled->load() ? 1 : 0;
}

// Whether the answer could not be read at all on a connection kept from an earlier request: a
// server that sent bytes past that answer's end garbles this one with them ("HTTP/0.9"). Nothing of
// the answer was taken, so the request is asked again on a new connection.
bool answeredByLeftovers(CURL* curl, CURLcode result) {
    long status = 0, connects = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    // Status 0 means that no status line was understood, and 0 new connects means that an existing
    // connection was reused.
    return (result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_WEIRD_SERVER_REPLY) && status == 0 &&
           connects == 0;
}

// Whether the body can be sent again from its start.
bool rewound(Transfer& transfer) {
    return !transfer.source || std::fseek(transfer.source, 0, SEEK_SET) == 0;
}

} // namespace

std::string HttpResponse::header(const std::string& lowerCaseName) const {
    auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

HttpClient::HttpClient(const ClientConfiguration& configuration) : configuration_(configuration) {
    initializeCurlOnce();
    curl_ = curl_easy_init();
}

HttpClient::~HttpClient() {
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

HttpResponse HttpClient::send(const HttpRequest& request, const BodySink& sink) {
    // A handle carries one transfer at a time, so concurrent callers wait here for the whole
    // request.
    std::lock_guard lock(mutex_);
    auto* curl = static_cast<CURL*>(curl_);
    curl_easy_reset(curl); // keeps open connections

    Transfer transfer;
    transfer.sink = &sink;
    transfer.curl = curl;
    transfer.maxBodyBytes = configuration_.maxBodyBytes;
    // A limit of 0 means no cap and leaves SIZE_MAX in place.
    if (request.maxSinkBytes) transfer.maxSinkBytes = request.maxSinkBytes;
    transfer.headOnly = request.method == "HEAD";
    transfer.cancelled = request.cancelled;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> source(nullptr, &std::fclose);
    if (!request.bodyFile.empty()) {
        RegularFile file(request.bodyFile);
        if (!file.error()) source.reset(::fdopen(file.descriptor(), "rb"));
        if (source) file.release(); // the stream closes it now
        if (!source) {
            transfer.response.transportError = "Cannot open " + request.bodyFile;
            return transfer.response;
        }
        transfer.source = source.get();
    }

    // Starts empty, so that the end of send() can see whether libcurl wrote a message.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L); // "." and ".." in a key are part of the key
    // Keeps libcurl from using signals for its timeouts, which does not suit a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!configuration_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, configuration_.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, configuration_.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, configuration_.stallTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, configuration_.requestTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L); // a redirect is answered as the error it is
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // libcurl leaves progress calls off by default, and cancellation depends on them.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "PUT" && transfer.source) {
        // The size comes from the open stream, not the path, so it belongs to the file being sent
        // even if the path is replaced meanwhile.
        struct stat status {};
        ::fstat(::fileno(transfer.source), &status);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(status.st_size));
    } else if (request.method == "POST") {
        // libcurl does not copy these bytes, so request.body must live until the transfer ends.
        // The explicit size lets the body hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    } else if (request.method != "GET") {
        // A DELETE, for example, goes out as a request without a body, with only the method name
        // replaced.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    // A name without a value removes that header. libcurl could otherwise send "Expect:
    // 100-continue" with an upload and wait for the server's go-ahead.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode result = curl_easy_perform(curl);
    // Only reads are asked again: a write may have landed before its answer was garbled.
    const bool readOnly = request.method == "GET" || request.method == "HEAD";
    if (answeredByLeftovers(curl, result) && readOnly && rewound(transfer)) {
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        // The second attempt must not inherit headers, body or error text from the garbled one.
        transfer.response = {};
        errorText[0] = '\0';
        result = curl_easy_perform(curl);
    }
    // libcurl uses the list in place, so it is freed only after the last attempt.
    curl_slist_free_all(headers);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    transfer.response.bodyTooLarge = transfer.refusedOver != 0;
    if (result != CURLE_OK) {
        // The reasons recorded by the callbacks go before libcurl's own text, which would only
        // speak of a failed write. If libcurl left no message, the general text for its code is
        // used.
        transfer.response.transportError =
            transfer.sinkStopped ? "The body could not be stored."
            : result == CURLE_ABORTED_BY_CALLBACK ? "The request was cancelled."
            : transfer.refusedOver
                ? "The answer was larger than " + std::to_string(transfer.refusedOver) + " bytes."
            : errorText[0] ? std::string(errorText)
                           : std::string(curl_easy_strerror(result));
    }
    return transfer.response;
}
