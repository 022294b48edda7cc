/*
 * Finds the resources folder that belongs to the running executable and answers resource paths,
 * Info.plist strings and translated texts from it. main() builds one process-wide bundle on first
 * use, and the constructor reads Info.plist at that moment. String tables are instead read at
 * their first lookup and cached behind the mutex, so that const lookups may come from several
 * threads.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/PropertyList.h"

#include <filesystem>
#include <unicode/locid.h>

namespace fs = std::filesystem;

namespace {

std::string executableFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

// Keeps just the language subtag: "de_AT" looks in the folder "de". It is asked again at each
// lookup, so a changed locale override takes effect with the next text.
std::string userLanguage() {
    return icu::Locale(Calendar::messagesLocaleId().c_str()).getLanguage();
}

} // namespace

const Bundle& Bundle::main() {
    static const Bundle bundle(resourcesFolderFor(executableFolder(), TRELLUNE_BINARY_DIR, TRELLUNE_RESOURCES_DIR));
    return bundle;
}

std::string Bundle::mainSoundsFolder() {
    const std::string& resources = main().resourcesPath();
    // The comparison is by text and works because resourcesFolderFor() hands the source folder
    // back unaltered; normalising it there would break this test and the one in pathForResource().
    return resources == TRELLUNE_RESOURCES_DIR ? TRELLUNE_SOUNDS_DIR : resources;
}

std::string Bundle::resourcesFolderFor(const std::string& executableFolder, const std::string& buildFolder,
                                       const std::string& sourceResources) {
    if (executableFolder.empty()) return sourceResources;
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(executableFolder, error);
    const fs::path installed = (folder.parent_path() / "share" / "trellune-pro").lexically_normal();
    if (fs::is_regular_file(installed / "Info.plist", error)) return installed.string();
    const fs::path inBuild = folder.lexically_relative(fs::weakly_canonical(buildFolder, error));
    // A folder outside the build tree needs ".." to be reached: from "/b", "/b/src" is "src" but
    // "/usr/bin" is "../usr/bin".
    if (!inBuild.empty() && *inBuild.begin() != "..") return sourceResources;
    return installed.string();
}

Bundle::Bundle(std::string resourcesPath) : resources_(std::move(resourcesPath)) {
    auto read = PropertyList::readFile(resources_ + "/Info.plist");
    info_ = read.value && read.value->isDictionary() ? *read.value : Value(Value::Dictionary{});
}

std::optional<std::string> Bundle::pathForResource(const std::string& name) const {
    std::string path = resources_ + "/" + name;
    std::error_code error;
    // An installed tree holds the resources made at build time among the others; a build tree
    // keeps them in its own folder.
    if (!name.empty() && !fs::exists(path, error) && resources_ == TRELLUNE_RESOURCES_DIR)
        path = TRELLUNE_GENERATED_DIR "/" + name;
    if (name.empty() || !fs::exists(path, error)) return std::nullopt;
    return path;
}

std::optional<std::string> Bundle::infoStringForKey(const std::string& key) const {
    const Value& value = info_[key];
    if (!value.isText()) return std::nullopt;
    return value.text();
}

std::string Bundle::bundleIdentifier() const {
    return infoStringForKey("CFBundleIdentifier").value_or("");
}
std::string Bundle::appName() const {
    return infoStringForKey("CFBundleName").value_or("");
}
std::string Bundle::versionString() const {
    return infoStringForKey("CFBundleShortVersionString").value_or("");
}

std::string Bundle::localizedString(const std::string& key, const std::string& table) const {
    const std::string fileName = table + ".strings";
    const std::string language = userLanguage();
    for (const std::string& relative : {language.empty() ? fileName : language + "/" + fileName, fileName}) {
        const Value::Dictionary& texts = loadedTable(relative);
        auto found = texts.find(key);
        // An entry that is not text is passed over like a missing one, so the base table still
        // gets its turn.
        if (found != texts.end() && found->second.isText()) return found->second.text();
    }
    return key;
}

const Value::Dictionary& Bundle::loadedTable(const std::string& relativePath) const {
    std::lock_guard lock(mutex_);
    // The entry is made before the read, so a table that cannot be read stays cached as empty and
    // is not tried again. Map nodes do not move on insertion, which keeps the returned reference
    // valid after the lock is released.
    auto [entry, inserted] = tables_.try_emplace(relativePath);
    if (inserted) {
        auto read = PropertyList::readFile(resources_ + "/strings/" + relativePath);
        if (read.value && read.value->isDictionary()) entry->second = read.value->dictionary();
    }
    return entry->second; // entries are never changed or removed once made
}
