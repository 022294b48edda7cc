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

std::string findResources() {
    const std::string folder = executableFolder();
    if (!folder.empty()) {
        for (const std::string& candidate :
             {folder + "/resources", folder + "/../share/trellune-pro/resources"}) {
            std::error_code error;
            if (fs::is_regular_file(candidate + "/Info.plist", error))
                return fs::weakly_canonical(candidate).string();
        }
    }
    return TRELLUNE_RESOURCES_DIR;
}

std::string userLanguage() {
    return icu::Locale(Calendar::messagesLocaleId().c_str()).getLanguage();
}

} // namespace

const Bundle& Bundle::main() {
    static const Bundle bundle(findResources());
    return bundle;
}

Bundle::Bundle(std::string resourcesPath) : resources_(std::move(resourcesPath)) {
    auto read = PropertyList::readFile(resources_ + "/Info.plist");
    info_ = read.value && read.value->isDictionary() ? *read.value : Value(Value::Dictionary{});
}

std::optional<std::string> Bundle::pathForResource(const std::string& name) const {
    std::string path = resources_ + "/" + name;
    std::error_code error;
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
        if (found != texts.end() && found->second.isText()) return found->second.text();
    }
    return key;
}

const Value::Dictionary& Bundle::loadedTable(const std::string& relativePath) const {
    std::lock_guard lock(mutex_);
    auto [entry, inserted] = tables_.try_emplace(relativePath);
    if (inserted) {
        auto read = PropertyList::readFile(resources_ + "/strings/" + relativePath);
        if (read.value && read.value->isDictionary()) entry->second = read.value->dictionary();
    }
    return entry->second; // entries are never changed or removed once made
}
