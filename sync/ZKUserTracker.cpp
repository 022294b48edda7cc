/*
 * Turns facts about this installation into request addresses, keeps them in a queue in the
 * defaults and fetches them one by one. The track and subscribe methods build an address and hand
 * it to performRequest, which stores it before trying to send. performRequestsFromQueue fetches
 * the head on a background queue and returns to the main thread with the reply. A processed reply
 * moves the address from queue to history and starts the next one; any other outcome leaves it at
 * the head for a later call. setServer has to come first, since without a host no address is built
 * and nothing is fetched.
 */
#include "sync/ZKUserTracker.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZKLog.h"
#include "sync/AccountRequestLine.h"
#include "sync/DeviceIdentifier.h"
#include "util/ZKHelpers.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kLastUsedInterval = 259200; // three days
constexpr char kQueueKey[] = "sendqueue";
constexpr char kHistoryKey[] = "urlhistory";
// When a report was last queued, whether it was the public information or the "last used" ping;
// both restart the three-day wait.
constexpr char kLastReportKey[] = "luRequestDate";

// Reports go out one at a time from here; it lives as long as the process.
SerialQueue& requestQueue() {
    static SerialQueue& queue = SerialQueue::forProcess("usage-reports");
    return queue;
}

// Addresses are built with the account token and may hold an e-mail, so log lines take them in
// this form, never directly.
std::string logged(const std::string& url) {
    return AccountRequestLine::redacted(url);
}

} // namespace

ZKUserTracker& ZKUserTracker::instance() {
    // Allocated and never deleted, so a callback that still holds the pointer while the process
    // exits does not reach a destroyed tracker.
    static ZKUserTracker* tracker = new ZKUserTracker(UserDefaults::standard());
    return *tracker;
}

ZKUserTracker::ZKUserTracker(UserDefaults& defaults) : defaults_(defaults) {}

// Only stores the values. Addresses already waiting go out with the next call that runs the queue,
// and a request in flight keeps the copy it started with.
void ZKUserTracker::setServer(Server server) {
    server_ = std::move(server);
}

std::optional<std::string> ZKUserTracker::startURL(const char* path) const {
    // No host means no address, so the callers stop before anything is queued.
    if (server_.host.empty()) return std::nullopt;
    return AccountRequestLine::start(server_.host, path, server_.token);
}

// The finished address doubles as the record of what was reported: isUrlAlreadySent compares it as
// a whole. Adding, renaming or reordering a parameter therefore makes each installation report
// once more.
std::optional<std::string> ZKUserTracker::publicInfoRequestURL() const {
    using namespace AccountRequestLine;
    std::optional<std::string> url = startURL("/aws/account/trackm.php");
    url = addParamTo(url, "cntr", countryCode());
    url = addParamTo(url, "tzn", timeZoneName());
    url = addParamTo(url, "tzt", timeZoneHours());
    url = addParamTo(url, "bid", Bundle::main().bundleIdentifier());
    url = addParamTo(url, "did", deviceIdentifier());
    url = addParamTo(url, "dvc", deviceName());
    url = addParamTo(url, "osv", osVersion());
    url = addParamTo(url, "appv", appVersion());
    return url;
}

std::optional<std::string> ZKUserTracker::lastUsedRequestURL() const {
    using namespace AccountRequestLine;
    std::optional<std::string> url = startURL("/aws/account/tracklu.php");
    url = addParamTo(url, "bid", Bundle::main().bundleIdentifier());
    return addParamTo(url, "did", deviceIdentifier());
}

std::optional<std::string> ZKUserTracker::deviceTokenRequestURL(const std::string& token) const {
    if (token.empty()) return std::nullopt;
    using namespace AccountRequestLine;
    // The raw bytes may include zeros and unprintable characters, so the address carries them as
    // hex digits.
    std::string hex = hexadecimalStringFromData(token);
    std::optional<std::string> url = startURL("/aws/account/trackm.php");
    url = addParamTo(url, "bid", Bundle::main().bundleIdentifier());
    url = addParamTo(url, "did", deviceIdentifier());
    return addParamTo(url, "tkn", hex);
}

std::optional<std::string> ZKUserTracker::subscribeRequestURLForNameAndEmail(const std::string& name,
                                                                             const std::string& email) const {
    // The e-mail is required, while an empty name is still passed on.
    if (email.empty()) return std::nullopt;
    using namespace AccountRequestLine;
    std::optional<std::string> url = startURL("/aws/account/trackm.php");
    url = addParamTo(url, "bid", Bundle::main().bundleIdentifier());
    url = addParamTo(url, "did", deviceIdentifier());
    url = addParamTo(url, "name", name);
    url = addParamTo(url, "email", email);
    return addParamTo(url, "sbsc", "yes");
}

// Uses the same path as the subscription; the sbsc value, "yes" or "no", tells the two apart.
std::optional<std::string> ZKUserTracker::unsubscribeRequestURL() const {
    using namespace AccountRequestLine;
    std::optional<std::string> url = startURL("/aws/account/trackm.php");
    url = addParamTo(url, "bid", Bundle::main().bundleIdentifier());
    url = addParamTo(url, "did", deviceIdentifier());
    return addParamTo(url, "sbsc", "no");
}

std::string ZKUserTracker::hexadecimalStringFromData(const std::string& bytes) {
    std::string hex;
    // Two digits and the terminating zero that snprintf writes.
    char pair[3];
    // The loop variable is unsigned because a negative char would widen to an int and print as
    // eight digits. Bytes 0x0A 0xFF give "0aff".
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

bool ZKUserTracker::isProcessedReply(const std::string& reply) {
    std::size_t separator = reply.rfind("<br>");
    // The 4 is the length of "<br>". In "ok<br>Processed" the separator is at 2 and the piece
    // starts at 6, which matches; "Processed<br>" leaves an empty last piece and does not.
    std::string_view last = separator == std::string::npos ? std::string_view(reply)
                                                           : std::string_view(reply).substr(separator + 4);
    return last == "Processed";
}

void ZKUserTracker::trackPublicInfo() {
    std::optional<std::string> url = publicInfoRequestURL();
    if (!url || url->empty()) return;
    // An address still waiting in the queue counts as sent too, so unchanged information is not
    // queued twice.
    if (!isUrlAlreadySent(*url)) {
        ZKLog::log("UT::Submit public user info to the server, with request: %s", logged(*url).c_str());
    } else {
        const Value last = defaults_.objectForKey(kLastReportKey);
        // A missing or damaged date fails isDate and counts as long ago, so the ping is sent.
        if (last.isDate() && Clock::isRecent(last.dateValue(), kLastUsedInterval)) {
            ZKLog::log("UT::Skip sending public user info and last used date.");
            // There is nothing new to report, but an address left by an earlier failure gets
            // another try here.
            performRequestsFromQueue();
            return;
        }
        // This address is the same at each ping and soon stands in the history, so the date
        // decides whether it goes out, not isUrlAlreadySent.
        url = lastUsedRequestURL();
        if (!url) return;
        ZKLog::log("UT::Update the date when the app was last used, with request: %s", logged(*url).c_str());
    }
    // Saved when the report is queued, not when it is answered: a failed report stays in the queue
    // and needs no second copy at the next launch.
    defaults_.setObjectForKey(Value::date(Clock::now()), kLastReportKey);
    defaults_.synchronize();
    performRequest(*url);
}

void ZKUserTracker::trackDeviceToken(const std::string& token) {
    std::string compact = token;
    std::erase(compact, ' ');
    std::optional<std::string> url = deviceTokenRequestURL(compact);
    if (!url) return;
    if (isUrlAlreadySent(*url)) {
        ZKLog::log("UT::Skip updating device token on the server, because such token already was sent to the "
                   "server.");
        return;
    }
    ZKLog::log("UT::Update device token on the server, with request: %s", logged(*url).c_str());
    performRequest(*url);
}

// No check against the history here or in unsubscribe: a user who subscribes, leaves and
// subscribes again produces the same address twice, and the second one must go out as well.
void ZKUserTracker::subscribeUserWithNameAndEmail(const std::string& name, const std::string& email) {
    std::optional<std::string> url = subscribeRequestURLForNameAndEmail(name, email);
    if (!url) return;
    ZKLog::log("UT::Subscribe user, with request: %s", logged(*url).c_str());
    performRequest(*url);
}

void ZKUserTracker::unsubscribe() {
    std::optional<std::string> url = unsubscribeRequestURL();
    if (!url) return;
    ZKLog::log("UT::Unsubscribe user, with request: %s", logged(*url).c_str());
    performRequest(*url);
}

// Queues first, then tries to send. If a request is already running, the new address waits and is
// reached once those before it have been processed.
void ZKUserTracker::performRequest(const std::string& url) {
    if (url.empty()) return;
    addUrlToQueue(url);
    performRequestsFromQueue();
}

void ZKUserTracker::addUrlToQueue(const std::string& url) {
    Value::Array queue = defaults_.arrayForKey(kQueueKey).value_or(Value::Array{});
    queue.push_back(url);
    defaults_.setObjectForKey(Value(std::move(queue)), kQueueKey);
    defaults_.synchronize();
    ZKLog::log("UT::Request added to queue: %s", logged(url).c_str());
}

std::optional<std::string> ZKUserTracker::nextUrlFromQueue() {
    std::optional<Value::Array> queue = defaults_.arrayForKey(kQueueKey);
    if (!queue) return std::nullopt;
    // A damaged defaults file's entry that is no address would stay first and hold the queue for good;
    // so would an address for a host the installation no longer names (and its token is not this
    // host's to see).
    std::string ours = AccountRequestLine::start(server_.host, "/", "");
    // Cut before the query, this leaves the beginning that addresses for the current host share,
    // whatever their token and parameters.
    ours.resize(ours.find('?'));
    const auto stale = [&](const Value& entry) {
        // The type is tested first, so text() is asked only of entries that hold text.
        return !entry.isText() || !entry.text().starts_with(ours);
    };
    // The defaults are rewritten only when something was dropped.
    if (std::erase_if(*queue, stale)) {
        defaults_.setObjectForKey(Value(*queue), kQueueKey);
        defaults_.synchronize();
    }
    if (queue->empty()) return std::nullopt;
    // The entry stays in the queue; urlSent removes it after a processed reply, so a quit during
    // the fetch does not lose it.
    return queue->front().text();
}

bool ZKUserTracker::isUrlAlreadySent(const std::string& url) const {
    if (url.empty()) return false;
    for (const char* key : {kQueueKey, kHistoryKey}) {
        Value::Array entries = defaults_.arrayForKey(key).value_or(Value::Array{});
        if (std::find(entries.begin(), entries.end(), Value(url)) != entries.end()) return true;
    }
    return false;
}

void ZKUserTracker::urlSent(const std::string& url) {
    Value::Array queue = defaults_.arrayForKey(kQueueKey).value_or(Value::Array{});
    // Removes every equal entry, so an address queued twice while the service was unreachable is
    // sent once.
    std::erase(queue, Value(url));
    defaults_.setObjectForKey(Value(std::move(queue)), kQueueKey);
    Value::Array history = defaults_.arrayForKey(kHistoryKey).value_or(Value::Array{});
    // The history holds an address once, however often it is sent; otherwise each "last used" ping
    // would lengthen it.
    if (std::find(history.begin(), history.end(), Value(url)) == history.end()) history.push_back(url);
    defaults_.setObjectForKey(Value(std::move(history)), kHistoryKey);
    defaults_.synchronize();
}

void ZKUserTracker::performRequestsFromQueue() {
    if (performingRequest_ || server_.host.empty()) return;
    std::optional<std::string> url = nextUrlFromQueue();
    if (!url) return;
    ZKLog::log("UT::Start updating user info on the server with request: %s", logged(*url).c_str());
    performingRequest_ = true;
    // The address and server are copied because setServer may replace server_ on the main thread
    // while the fetch runs.
    requestQueue().async([this, url = *url, server = server_] {
        std::optional<std::string> reply =
            AccountRequestLine::fetch(url, server.caFile, server.timeoutSeconds);
        // Back to the main thread, where the flag and the stored queue are changed; the background
        // task touches neither.
        Scheduler::main().post([this, url, reply] {
            if (!reply) {
                ZKLog::log("UT::Failed to update user info on the server: %s", "no answer");
                // No immediate retry, which would loop while the service is unreachable. The
                // address stays first for the next call.
                performingRequest_ = false;
                return;
            }
            ZKLog::log("UT::Server response:\n%s\n", reply->c_str());
            // Cleared before the reply is judged, so a refusal does not block later calls and the
            // call below can start the next request.
            performingRequest_ = false;
            if (!isProcessedReply(*reply)) {
                ZKLog::log("UT::Failed to update user info on the server");
                return;
            }
            ZKLog::log("UT::User info updated on the server");
            // Must come before the next call, which would otherwise find the same address at the
            // head and send it again.
            urlSent(url);
            performRequestsFromQueue();
        });
    });
}
