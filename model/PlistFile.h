#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <optional>
#include <string>

// Property-list files of dictionaries and lists: "<folder>/<name>.plist", written as binary
// property lists in one atomic step, read in every encoding PropertyList reads. Failures reach the
// caller and the log: a failed write leaves the old file as it was, and a read tells a missing
// file from one that exists but cannot be used, so that callers never save over a damaged file.
namespace PlistFile {

std::string fileWithExtensionForName(const std::string& name); // "<name>.plist"
// "<folder>/<name>.plist" with one "/" between the two; "<name>.plist" for an empty folder.
std::string plistFullPathWithPath(const std::string& folder, const std::string& name);
// Whether "<folder>/<name>.plist" exists; false for an empty folder.
bool doesPlistWithFileNameExist(const std::string& name, const std::string& folder);

// Writes the dictionary or list to exactly that path.
std::optional<ZKError> writeToBinaryPlistFile(const Value& value, const std::string& path);
// Writes bytes already encoded (or the encoding's error) the same way.
std::optional<ZKError> writeEncodedPlistFile(const PropertyList::EncodeResult& encoded,
                                             const std::string& path);
std::optional<ZKError> saveToPLISTFile(const Value& dictionary, const std::string& name,
                                       const std::string& folder);
// Into the Documents folder, with a logged warning that the folder should be named.
std::optional<ZKError> saveToPLISTFile(const Value& dictionary, const std::string& name);

// The dictionary in "<folder>/<name>.plist". `missing` and no error when there is no file; an
// error when it cannot be read, is damaged or does not hold a dictionary (or more than `limit` bytes).
PropertyList::ReadResult dictionaryWithPLISTFile(const std::string& name, const std::string& folder,
                                                 std::size_t limit = PropertyList::kMaxFileBytes);
// From the Documents folder, with a logged warning that the folder should be named.
PropertyList::ReadResult dictionaryWithPLISTFile(const std::string& name);
// The error of a file whose property list holds something other than a dictionary.
ZKError notADictionary(const std::string& path);

// The dictionary of the bundle's resource "<name>.plist"; none when it is missing or no dictionary.
std::optional<Value> dictionaryFromBundle(const std::string& name, const Bundle& bundle = Bundle::main());
// Property-list bytes whose root is a dictionary; none for anything else.
std::optional<Value> dictionaryWithContentsOfData(const Value::Data& data);

} // namespace PlistFile
