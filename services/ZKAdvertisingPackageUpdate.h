#pragma once

#include "services/ZKAdvertisingPackage.h"
#include "services/ZKServicesSettings.h"

#include <atomic>
#include <cstdint>
#include <optional>

class UserDefaults;

// The server check of the other-apps package: asks "https://<PackageHost>/ads/mac/version" and,
// when the server has a higher version, downloads "/ads/mac/package" (at most kMaxPackageBytes)
// into the process's private temporary folder and installs it (ZKAdvertisingPackage). Blocking:
// the caller runs it on a background queue. "LAST_ADV_UPDATE" in `defaults` records when a newer
// package was announced (and, once, the first check).
namespace ZKAdvertisingPackageUpdate {

inline constexpr std::size_t kMaxPackageBytes = std::size_t(32) << 20;
inline constexpr long kTimeoutSeconds = 30;

enum class Outcome { Off, UpToDate, Installed, Failed };
struct Result {
    Outcome outcome = Outcome::Off;
    std::optional<ZKAdvertisingPackageList> list; // Installed
    std::optional<ZKError> error;                 // Failed
};

// Off without a plain package host or without the internet; nothing is written then. Setting
// `cancelled` (from any thread) ends the check within about a second: Failed, nothing written.
Result loadFromServer(const ZKServicesSettings& settings, const std::string& cachesFolder,
                      std::uint64_t installedVersion, UserDefaults& defaults,
                      const std::atomic<bool>* cancelled = nullptr);

} // namespace ZKAdvertisingPackageUpdate
