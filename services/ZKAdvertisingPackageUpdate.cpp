/*
 * Asks the server for a version number and, when it is higher than the installed one, streams the
 * package to a temporary file and hands it to ZKAdvertisingPackage::install. The steps run in
 * order on the calling thread, and the version check and the download each use their own client.
 * One error value is carried through opening, receiving and committing the file, so a later step
 * runs only while it is empty. The temporary download is removed whether or not the install
 * succeeds.
 */
#include "services/ZKAdvertisingPackageUpdate.h"

#include "platform/cloud/HttpClient.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Workspace.h"

#include <charconv>
#include <filesystem>

namespace ZKAdvertisingPackageUpdate {

namespace {

constexpr const char* kLastUpdateKey = "LAST_ADV_UPDATE";

// Both requests share the certificate file and timeouts and differ only in the body limit.
ClientConfiguration configuration(const ZKServicesSettings& settings, std::size_t maxBodyBytes) {
    ClientConfiguration configuration;
    configuration.caFile = settings.caFile;
    configuration.connectTimeoutSeconds = kTimeoutSeconds;
    configuration.requestTimeoutSeconds = kTimeoutSeconds;
    configuration.maxBodyBytes = maxBodyBytes;
    return configuration;
}

// The path is joined straight onto the host, so it must start with a slash. The host must already
// have passed isPlainHost, which loadFromServer checks first.
HttpRequest packageRequest(const ZKServicesSettings& settings, const char* path, const std::atomic<bool>* cancelled) {
    HttpRequest request{"GET", "https://" + settings.packageHost + path, {}, {}, {}};
    request.cancelled = cancelled;
    return request;
}

// The reply's leading decimal number; 0 without an answer or a number.
std::uint64_t serverVersion(const ZKServicesSettings& settings, const std::atomic<bool>* cancelled) {
    HttpClient client(configuration(settings, 64));
    const HttpResponse response = client.send(packageRequest(settings, "/ads/mac/version", cancelled));
    if (!response.isSuccess()) return 0;
    std::uint64_t version = 0;
    // Parsing stops at the first character that is not a digit: "12 beta" gives 12. Text that
    // starts with anything else, even a space, or a number too large for 64 bits leaves the 0 set
    // above.
    std::from_chars(response.body.data(), response.body.data() + response.body.size(), version);
    return version;
}

void recordUpdate(UserDefaults& defaults) {
    defaults.setObjectForKey(Value::date(Clock::now()), kLastUpdateKey);
    defaults.synchronize();
}

} // namespace

Result loadFromServer(const ZKServicesSettings& settings, const std::string& cachesFolder,
                      std::uint64_t installedVersion, UserDefaults& defaults, const std::atomic<bool>* cancelled) {
    // The empty result carries the default outcome, Off.
    if (!ZKServicesSettings::isPlainHost(settings.packageHost) || !internetAvailable()) return {};
    const std::uint64_t available = serverVersion(settings, cancelled);
    // Tested before the version is used, since a cancelled request also yields 0 and would
    // otherwise be reported as UpToDate.
    if (cancelled && cancelled->load())
        return {Outcome::Failed, std::nullopt, ZKError{"AdvertisingPackage", 5, "The check was cancelled."}};
    // With no usable answer the available version is 0, which no installed version is below, so
    // that case ends here too. The date is written only if none is stored yet.
    if (installedVersion >= available) {
        if (defaults.objectForKey(kLastUpdateKey).isNone()) recordUpdate(defaults);
        return {Outcome::UpToDate, std::nullopt, std::nullopt};
    }
    // Written before the download starts, so the moment stays recorded even when the package then
    // fails to arrive or install.
    recordUpdate(defaults);

    const std::string temporary = Paths::temporary();
    if (temporary.empty()) return {Outcome::Failed, std::nullopt, ZKError{"AdvertisingPackage", 3, "No temporary folder."}};
    const std::string download = temporary + "/server.zip";
    AtomicFile file(download);
    std::optional<ZKError> error = file.open();
    std::size_t received = 0;
    // The size of this body is limited by the chunk callback below, which counts bytes as they
    // come.
    HttpClient client(configuration(settings, 0));
    const HttpResponse response =
        error ? HttpResponse{}
              : client.send(packageRequest(settings, "/ads/mac/package", cancelled),
                            [&](std::string_view chunk) {
                                // The count is raised before the test, so the chunk that crosses
                                // the limit is never written. It also stays above the limit
                                // afterwards, which is how the message below tells an oversized
                                // package from a broken transfer.
                                received += chunk.size();
                                if (received > kMaxPackageBytes) return false;
                                error = file.append(chunk);
                                return !error;
                            });
    // An error from opening or appending is kept as it is, because it says more than the failed
    // response that follows from it.
    if (!error && !response.isSuccess())
        error = ZKError{"AdvertisingPackage", 4,
                        received > kMaxPackageBytes ? "The package is too large."
                                                    : "The package did not arrive: " + response.transportError};
    // The install reads the file by its path, so the commit has to come first.
    if (!error) error = file.commit();
    Result result{Outcome::Failed, std::nullopt, error};
    if (!error) {
        ZKAdvertisingPackage::Result installed = ZKAdvertisingPackage::install(download, cachesFolder);
        result = {installed.list ? Outcome::Installed : Outcome::Failed, std::move(installed.list),
                  std::move(installed.error)};
    }
    std::error_code ignored;
    std::filesystem::remove(download, ignored);
    return result;
}

} // namespace ZKAdvertisingPackageUpdate
