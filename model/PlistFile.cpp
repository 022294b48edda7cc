/*
 * Saves and loads property lists by folder and name, turning both into one path the same way for
 * writing, reading and existence checks. Saves run through writeEncodedPlistFile, which writes
 * atomically and logs a failure. File and bundle reads pass through requireDictionary, so a root
 * of another kind never reaches the caller as a value. The overloads without a folder log a
 * warning and use the Documents folder.
 */
#include "model/PlistFile.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ZKLog.h"

#include <filesystem>
#include <string_view>

namespace PlistFile {

namespace {

// A root of another kind is a file we cannot use, never a missing one.
PropertyList::ReadResult requireDictionary(PropertyList::ReadResult read, const std::string& path) {
    // A result without a value passes through untouched, so a missing file stays missing and an
    // earlier read error is kept.
    if (read.value && !read.value->isDictionary()) {
        read.value.reset();
        read.error = notADictionary(path);
    }
    return read;
}

} // namespace

ZKError notADictionary(const std::string& path) {
    return ZKError{PropertyList::kErrorDomain, PropertyList::Malformed,
                   path + ": the property list does not hold a dictionary"};
}

std::string fileWithExtensionForName(const std::string& name) {
    return name + ".plist";
}

std::string plistFullPathWithPath(const std::string& folder, const std::string& name) {
    // Joined as path components join: no folder leaves the name relative, never under "/".
    const std::string file = fileWithExtensionForName(name);
    if (folder.empty()) return file;
    // A path that starts with "/" would replace the folder when joined, so the root is stripped
    // first: "/docs" and "/a" give "/docs/a.plist".
    return (std::filesystem::path(folder) / std::filesystem::path(file).relative_path()).string();
}

bool doesPlistWithFileNameExist(const std::string& name, const std::string& folder) {
    std::error_code ignored;
    // Without the folder test an empty folder would be looked up relative to the working
    // directory. The error code overload makes a failed lookup answer false instead of throwing.
    return !folder.empty() && std::filesystem::exists(plistFullPathWithPath(folder, name), ignored);
}

std::optional<ZKError> writeToBinaryPlistFile(const Value& value, const std::string& path) {
    // The root's kind is not checked: a list is written too, but dictionaryWithPLISTFile answers
    // an error when it reads that file.
    return writeEncodedPlistFile(PropertyList::encodeBinary(value), path);
}

std::optional<ZKError> writeEncodedPlistFile(const PropertyList::EncodeResult& encoded,
                                             const std::string& path) {
    // An encoding error is returned before AtomicFile is called, so the file at `path` is not
    // touched.
    std::optional<ZKError> error = encoded.error ? encoded.error : AtomicFile::write(path, encoded.bytes);
    if (error) ZKLog::log("ERROR::Save plist to file %s failed: %s", path.c_str(), error->message.c_str());
    return error;
}

std::optional<ZKError> saveToPLISTFile(const Value& dictionary, const std::string& name,
                                       const std::string& folder) {
    return writeToBinaryPlistFile(dictionary, plistFullPathWithPath(folder, name));
}

std::optional<ZKError> saveToPLISTFile(const Value& dictionary, const std::string& name) {
    ZKLog::log(
        "WARNING:Better use metod - (void)saveToPLISTFile:(NSString*)fileName savePath:(NSString*)savePath");
    return saveToPLISTFile(dictionary, name, Paths::documents());
}

PropertyList::ReadResult dictionaryWithPLISTFile(const std::string& name, const std::string& folder,
                                                 std::size_t limit) {
    const std::string path = plistFullPathWithPath(folder, name);
    ZKLog::log("LOAD::Load plist from file: %s", path.c_str());
    PropertyList::ReadResult read = requireDictionary(PropertyList::readFile(path, limit), path);
    // A missing file carries no error, so it leaves only the LOAD line in the log.
    if (read.error)
        ZKLog::log("ERROR::Load plist from file %s failed: %s", path.c_str(), read.error->message.c_str());
    return read;
}

PropertyList::ReadResult dictionaryWithPLISTFile(const std::string& name) {
    ZKLog::log("WARNING:Better use metod + (NSDictionary*)dictionaryWithPLISTFile:(NSString*)fileName "
               "savePath:(NSString*)savePath");
    return dictionaryWithPLISTFile(name, Paths::documents());
}

std::optional<Value> dictionaryFromBundle(const std::string& name, const Bundle& bundle) {
    const std::optional<std::string> path = bundle.pathForResource(fileWithExtensionForName(name));
    if (!path) return std::nullopt;
    // Only the value is kept: a damaged resource answers none just as a missing one does, and its
    // error is not logged here.
    return requireDictionary(PropertyList::readFile(*path), *path).value;
}

std::optional<Value> dictionaryWithContentsOfData(const Value::Data& data) {
    PropertyList::ParseResult parsed =
        PropertyList::parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    // The parser's error is dropped, so damaged bytes and a root of another kind look the same to
    // the caller.
    if (!parsed.value || !parsed.value->isDictionary()) return std::nullopt;
    return parsed.value;
}

} // namespace PlistFile
