/*
 * Replaces the installed package folder with one unpacked from an archive, in a way an interrupted
 * run can be mended from. The install function unpacks into a staging folder inside the caches
 * folder, checks the names and reads the list there, and only then swaps folders with two renames.
 * During the swap the previous package sits inside the staging folder, which is where
 * recoverInterruptedInstall looks for it. The two functions therefore depend on the same folder
 * names.
 */
#include "services/ZKAdvertisingPackage.h"

#include "platform/foundation/ZipArchive.h"

#include <filesystem>
#include <string_view>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace ZKAdvertisingPackage {

namespace {

constexpr const char* kFolder = "AdvertisingPackage";
// The suffix after the prefix comes from mkdtemp. The installed folder's own name is shorter than
// this prefix, so recovery never takes it for a staging folder.
constexpr std::string_view kStagingPrefix = "AdvertisingPackage.new-";
constexpr const char* kOldFolder = "old";
// A package is a list and a few dozen icons, four names deep.
constexpr ZipArchive::Limits kLimits{400, std::uint64_t(32) << 20, 200, true, 4};

// Each failure made here has code 2, and only the message tells the causes apart. The update check
// uses 3, 4 and 5 in the same domain.
ZKError failure(const std::string& message) {
    return ZKError{"AdvertisingPackage", 2, message};
}

// Whether every path under the unpacked folder is one the layout names.
bool holdsLayoutOnly(const fs::path& package) {
    std::error_code error;
    // A folder that is missing or cannot be walked sets the error, ends the loop and gives false
    // at the return below.
    for (auto it = fs::recursive_directory_iterator(package, error); !error && it != fs::end(it); it.increment(error)) {
        const fs::path relative = fs::relative(it->path(), package);
        std::vector<std::string> parts(relative.begin(), relative.end());
        // The directory and file tests follow symbolic links, so links are excluded separately and
        // match neither kind.
        const bool folder = it->is_directory() && !it->is_symlink();
        const bool file = it->is_regular_file() && !it->is_symlink();
        bool allowed = false;
        if (parts.size() == 1) allowed = (file && parts[0] == "AdvertisingAppsList.plist") || (folder && parts[0] == "Banners");
        else if (parts.size() == 2) allowed = folder && parts[0] == "Banners" && ZKAdvertisingApp::isPlainName(parts[1]);
        else if (parts.size() == 3)
            allowed = file && parts[0] == "Banners" &&
                      (parts[2] == parts[1] + ".png" || parts[2] == parts[1] + "@2x.png");
        if (!allowed) return false;
    }
    return !error;
}

} // namespace

Result install(const std::string& archivePath, const std::string& cachesFolder) {
    std::string staging = cachesFolder + "/" + std::string(kStagingPrefix) + "XXXXXX";
    // mkdtemp writes the unique name over the six X characters in place. It fails when the caches
    // folder does not exist. Staging inside that folder lets the later renames stay within one
    // directory tree.
    if (!mkdtemp(staging.data())) return {std::nullopt, failure("No folder to unpack the package into.")};
    std::error_code ignored;
    // From here on, each early return goes through this helper so that no staging folder is left
    // behind.
    const auto fail = [&](const std::string& message) {
        fs::remove_all(staging, ignored);
        return Result{std::nullopt, failure(message)};
    };

    const ZipArchive::Unpacked unpacked = ZipArchive::unpack(archivePath, staging, kLimits);
    if (!unpacked.opened) return fail("The package is not a zip archive.");
    if (unpacked.exceeded || !unpacked.refused.empty()) return fail("The package holds entries it may not.");
    const fs::path fresh = fs::path(staging) / kFolder;
    std::vector<fs::path> top;
    for (const auto& entry : fs::directory_iterator(staging, ignored))
        top.push_back(entry.path());
    // The comparison demands exactly one top entry with the expected name. An empty or unreadable
    // staging folder gives an empty vector and fails as well.
    if (top != std::vector<fs::path>{fresh} || !holdsLayoutOnly(fresh))
        return fail("The package holds files outside its layout.");
    ZKAdvertisingPackageList::ReadResult read = ZKAdvertisingPackageList::read((fresh / "AdvertisingAppsList.plist").string());
    if (!read.list) return fail(read.error ? read.error->message : "The package has no list.");

    // The old package moves aside only for the moment of the swap, and comes back if it fails.
    const fs::path installed = fs::path(cachesFolder) / kFolder;
    const fs::path old = fs::path(staging) / kOldFolder;
    std::error_code error;
    const bool hadOld = fs::exists(installed, ignored);
    // A rename cannot replace a folder that has contents, so the installed one has to leave first.
    // If this rename fails, the next is skipped.
    if (hadOld) fs::rename(installed, old, error);
    if (!error) fs::rename(fresh, installed, error);
    if (error) {
        // This must come before fail(), which deletes the staging folder and the old package still
        // inside it.
        if (hadOld && !fs::exists(installed, ignored)) fs::rename(old, installed, ignored);
        return fail("The package could not be put in place: " + error.message());
    }
    fs::remove_all(staging, ignored);
    return {std::move(read.list), std::nullopt};
}

void recoverInterruptedInstall(const std::string& cachesFolder) {
    std::error_code ignored;
    std::vector<fs::path> stagings;
    // The names are collected first because the loop below renames and removes entries of this
    // same folder.
    for (const auto& entry : fs::directory_iterator(cachesFolder, ignored))
        if (entry.path().filename().string().starts_with(kStagingPrefix) && entry.is_directory(ignored) &&
            !entry.is_symlink(ignored))
            stagings.push_back(entry.path());
    const fs::path installed = fs::path(cachesFolder) / kFolder;
    for (const fs::path& staging : stagings) {
        // Killed between its two renames: the old package waits in the staging folder.
        const fs::path old = staging / kOldFolder;
        // Once one staging folder has supplied a package, the installed path exists and the
        // remaining ones are just removed. The status is taken without following links, so a link
        // named "old" is not moved.
        if (!fs::exists(installed, ignored) && fs::is_directory(fs::symlink_status(old, ignored)))
            fs::rename(old, installed, ignored);
        fs::remove_all(staging, ignored);
    }
}

} // namespace ZKAdvertisingPackage
