#pragma once

#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"
#include "services/ZKServicesSettings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class HttpClient;
class SerialQueue;

// Asks the news service for the news since the last reply: an https GET of "/news/news.php" on the
// news host, run on the manager's own serial queue with a body cap of NewsReply::kMaxBytes and an
// overall deadline. The reply is read by NewsReply; its HTTP status is not looked at.
class ZKNewsCenterNetwokManager {
  public:
    // Reply (a dictionary) or error, never both; on the main scheduler, exactly once per request.
    using Completion = std::function<void(std::optional<Value> reply, std::optional<ZKError> error)>;

    static constexpr long kRequestTimeoutSeconds = 60;
    inline static const char* const kNotConfiguredDomain = "NewsServiceNotConfigured";

    explicit ZKNewsCenterNetwokManager(ZKServicesSettings settings);
    // Ends the request under way at once (its completion gets an error), so a quit does not wait
    // for a slow service's time-outs.
    ~ZKNewsCenterNetwokManager();
    ZKNewsCenterNetwokManager(const ZKNewsCenterNetwokManager&) = delete;
    ZKNewsCenterNetwokManager& operator=(const ZKNewsCenterNetwokManager&) = delete;

    // Without settings (no plain host or no token) nothing is sent and the completion gets an error
    // of kNotConfiguredDomain; while the internet is unreachable, "NoInternetConnection".
    void checkUpdatesWithlastDate(const std::optional<std::string>& lastDate, const std::string& bundleID,
                                  bool isPro, Completion completion);

    // "https://<host>/news/news.php?st=<token>[&ts=<lastDate>]&bid=<bundleID>&pro=<0|1>", each value
    // percent-encoded as a query component.
    static std::string requestAddress(const ZKServicesSettings& settings, const std::optional<std::string>& lastDate,
                                      const std::string& bundleID, bool isPro);

  private:
    ZKServicesSettings settings_;
    std::shared_ptr<HttpClient> client_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<SerialQueue> queue_;
};
