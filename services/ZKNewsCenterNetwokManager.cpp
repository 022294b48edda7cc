/*
 * Builds the request for the news service, sends it and hands the outcome back on the main
 * scheduler. Settings and connection are checked on the caller's thread; only then does a job go
 * to the serial queue, where the transport, the HTTP status and the body are judged in that order.
 * The manager and its queued jobs share one cancel flag, which the destructor sets and nothing
 * resets.
 */
#include "services/ZKNewsCenterNetwokManager.h"

#include "platform/cloud/HttpClient.h"
#include "platform/cloud/UriEncoding.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/Workspace.h"
#include "services/NewsReply.h"

#include <string>

namespace {

ClientConfiguration clientConfiguration(const ZKServicesSettings& settings) {
    ClientConfiguration configuration;
    configuration.caFile = settings.caFile;
    configuration.requestTimeoutSeconds = ZKNewsCenterNetwokManager::kRequestTimeoutSeconds;
    configuration.maxBodyBytes = NewsReply::kMaxBytes;
    return configuration;
}

// Also used for the refusals made before anything is sent, so there too the completion is posted
// rather than called directly from checkUpdatesWithlastDate.
void finish(const ZKNewsCenterNetwokManager::Completion& completion, std::optional<Value> reply,
            std::optional<ZKError> error) {
    Scheduler::main().post([completion, reply = std::move(reply), error = std::move(error)] {
        completion(reply, error);
    });
}

} // namespace

// client_ is built from settings_, as the parameter has been moved from by then; settings_ must
// therefore stay declared before client_.
ZKNewsCenterNetwokManager::ZKNewsCenterNetwokManager(ZKServicesSettings settings)
    : settings_(std::move(settings)),
      client_(std::make_shared<HttpClient>(clientConfiguration(settings_))),
      queue_(SerialQueue::create("news-requests")) {}

ZKNewsCenterNetwokManager::~ZKNewsCenterNetwokManager() {
    cancelled_->store(true);
}

std::string ZKNewsCenterNetwokManager::requestAddress(const ZKServicesSettings& settings,
                                                      const std::optional<std::string>& lastDate,
                                                      const std::string& bundleID, bool isPro) {
    // The host goes in unescaped, which is why checkUpdatesWithlastDate tests it with isPlainHost
    // first. For a last date "5", the bundle "abc" and isPro true, the query after the token is
    // "&ts=5&bid=abc&pro=1".
    std::string address = "https://" + settings.newsHost + "/news/news.php?st=" + percentEncode(settings.newsToken);
    if (lastDate) address += "&ts=" + percentEncode(*lastDate);
    address += "&bid=" + percentEncode(bundleID);
    address += isPro ? "&pro=1" : "&pro=0";
    return address;
}

void ZKNewsCenterNetwokManager::checkUpdatesWithlastDate(const std::optional<std::string>& lastDate,
                                                         const std::string& bundleID, bool isPro,
                                                         Completion completion) {
    // Tested before the connection, so a missing host or token is reported as such even when
    // offline.
    if (!ZKServicesSettings::isPlainHost(settings_.newsHost) || settings_.newsToken.empty()) {
        finish(completion, std::nullopt,
               ZKError{kNotConfiguredDomain, 0, "The news service is not set up in the account settings."});
        return;
    }
    if (!internetAvailable()) {
        finish(completion, std::nullopt,
               ZKError{"NoInternetConnection", 0,
                       "No internet connection. Please check your internet connection and try again."});
        return;
    }
    HttpRequest request{"GET", requestAddress(settings_, lastDate, bundleID, isPro), {}, {}, {}};
    request.cancelled = cancelled_.get();
    // The flag is captured so that it outlives the manager while the request points at it.
    queue_->async([client = client_, cancelled = cancelled_, request = std::move(request),
                   completion = std::move(completion)] {
        HttpResponse response = client->send(request);
        // Code 1 marks a failed transfer and 2 a refused status; the errors raised before sending
        // carry 0.
        if (!response.transportError.empty()) {
            finish(completion, std::nullopt, ZKError{"NewsRequest", 1, response.transportError});
            return;
        }
        // An error page in JSON lists no news: read as a reply, it would empty the list.
        if (!response.isSuccess()) {
            finish(completion, std::nullopt,
                   ZKError{"NewsRequest", 2, "The news service answered " + std::to_string(response.status) + "."});
            return;
        }
        NewsReply::Result result = NewsReply::parse(response.body);
        finish(completion, std::move(result.reply), std::move(result.error));
    });
}
