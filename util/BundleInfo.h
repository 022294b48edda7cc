#pragma once

#include "platform/foundation/Bundle.h"

#include <optional>
#include <string>

// Further values of a bundle's Info dictionary (Bundle has the identifier, name and version).
namespace BundleInfo {

std::optional<std::string> buildString(const Bundle& bundle = Bundle::main()); // "DTSDKBuild"
std::optional<std::string> displayName(const Bundle& bundle = Bundle::main()); // "CFBundleDisplayName"
// The first of "CFBundleURLSchemes" in the first of "CFBundleURLTypes".
std::optional<std::string> appUrlScheme(const Bundle& bundle = Bundle::main());
// "Version: 1.6 (a1b2c3)" from "CFBundleShortVersionString" and the part after the "-" of
// "GitCommitIdentifier"; "Version: 1.6", with a logged warning, when that is not two parts.
std::string fullVersionDescription(const Bundle& bundle = Bundle::main());

} // namespace BundleInfo
