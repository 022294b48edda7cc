#pragma once

#include "platform/foundation/Value.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

// The application's bundle: its resources folder, the Info dictionary (resources/Info.plist) and
// string tables. A string table is a property-list dictionary of key -> text, kept at
// resources/strings/<language>/<table>.strings for a language and resources/strings/<table>.strings
// for the base texts.
class Bundle {
  public:
    // The bundle over the resources folder of this process's executable (resourcesFolderFor).
    static const Bundle& main();
    // The generated sounds: among the resources of an installed tree, else the build tree's.
    static std::string mainSoundsFolder();

    // The resources of an executable in `executableFolder`: <folder>/../share/trellune-pro when it
    // holds an Info.plist, wherever the tree was installed; else `sourceResources` for an executable
    // inside `buildFolder`; else that installed place all the same, so that a damaged installation
    // finds nothing instead of the files of the machine that built it.
    static std::string resourcesFolderFor(const std::string& executableFolder, const std::string& buildFolder,
                                          const std::string& sourceResources);

    // A bundle over a resources folder; a missing or unreadable Info.plist gives an empty dictionary.
    explicit Bundle(std::string resourcesPath);

    const std::string& resourcesPath() const { return resources_; }
    // The path of the resource of that name (a file or folder in the resources folder), or nullopt.
    std::optional<std::string> pathForResource(const std::string& name) const;

    const Value& infoDictionary() const { return info_; }
    // The Info value under key when it is text.
    std::optional<std::string> infoStringForKey(const std::string& key) const;
    std::string bundleIdentifier() const; // "CFBundleIdentifier"
    std::string appName() const;          // "CFBundleName"
    std::string versionString() const;    // "CFBundleShortVersionString"

    // The text for key in the table of the user's language, else in the base table, else the key.
    // Thread-safe; each table is read once.
    std::string localizedString(const std::string& key, const std::string& table = "Localizable") const;

  private:
    const Value::Dictionary& loadedTable(const std::string& relativePath) const;

    std::string resources_;
    Value info_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Value::Dictionary> tables_; // by path below resources/strings
};
