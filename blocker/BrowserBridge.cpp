/*
 * Reaches the browsers through files alone: installManifests tells them where the host executable
 * is, publish leaves the website list in the runtime folder, and isHostPresent looks there for a
 * file that a running host touches. No result is remembered between calls; each call compares with
 * what is on disk. With an empty folder_, publish fails and isHostPresent answers false.
 */
#include "blocker/BrowserBridge.h"

#include "blocker/WebsiteList.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace NativeHost {

std::string manifest(const std::string& hostPath) {
    const nlohmann::json json = {
        {"name", kName},   {"description", "Trellune Pro website blocker"}, {"path", hostPath},
        {"type", "stdio"}, {"allowed_origins", {kExtensionOrigin}},
    };
    return json.dump(2) + "\n";
}

std::vector<ZKError> installManifests(const std::string& configHome, const std::string& hostPath) {
    const std::string text = manifest(hostPath);
    std::vector<ZKError> errors;
    for (const BlockerBrowser& browser : blockerBrowsers()) {
        if (browser.configFolder.empty()) continue;
        const std::filesystem::path browserFolder = std::filesystem::path(configHome) / browser.configFolder;
        std::error_code error;
        if (!std::filesystem::is_directory(browserFolder, error)) continue;
        const std::filesystem::path folder = browserFolder / "NativeMessagingHosts";
        std::filesystem::create_directories(folder, error);
        const std::string path = (folder / (std::string(kName) + ".json")).string();
        if (WebsiteList::readFile(path) == text) continue;
        // A failed write does not end the loop, so the remaining browsers still get their
        // manifest.
        if (auto failed = AtomicFile::write(path, text)) errors.push_back(*failed);
    }
    return errors;
}

} // namespace NativeHost

std::optional<ZKError> NativeHostBridge::publish(const std::vector<std::string>& websites) {
    if (folder_.empty()) return ZKError{"Blocker", 1, "No private runtime folder for the website list"};
    // The owner goes into the file because decodeFile gives no entries for a list whose owner it
    // cannot confirm.
    const auto self = WebsiteList::runningProcess(::getpid());
    if (!self) return ZKError{"Blocker", 3, "This process cannot be named as the website list's owner"};
    const std::string text = WebsiteList::encodeFile(websites, *self);
    // The encoded file is measured, owner and JSON quoting included, since readFile refuses a
    // larger one whole. The list published before stays in place.
    if (text.size() > WebsiteList::kMaxBytes)
        return ZKError{"Blocker", 2, "The website list is larger than a browser accepts"};
    const std::string path = folder_ + "/" + WebsiteList::kFileName;
    // A pass every 2 s mostly finds the list as it was: the hosts then see no new file.
    if (WebsiteList::readFile(path) == text) return std::nullopt;
    return AtomicFile::write(path, text);
}

bool NativeHostBridge::isHostPresent(const BlockerBrowser& browser) const {
    if (folder_.empty()) return false;
    for (const std::string& executable : browser.executables) {
        const std::string name = std::filesystem::path(executable).filename().string();
        const std::string path = folder_ + "/" + WebsiteList::presenceFileName(name);
        struct stat info {};
        // lstat does not follow a link, so a link under this name does not count. With the clock
        // at 1000, a file touched at 991 counts and one touched at 990 does not.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            double(info.st_mtim.tv_sec) > Clock::now() - NativeHost::kPresenceSeconds)
            return true;
    }
    return false;
}
