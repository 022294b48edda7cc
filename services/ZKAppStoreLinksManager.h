#pragma once

#include "platform/foundation/Bundle.h"

#include <optional>
#include <string>

// Finds the store page of the running application. The table holds one row, this application's
// bundle identifier; its store id ("ZKAppStoreID") and store page address ("ZKAppStorePageAddress")
// are settings in the main bundle's Info dictionary.
class ZKAppStoreLinksManager {
  public:
    static constexpr const char* kBundleIdentifier = "com.ombrelyn.kettledesk";

    // The store id of that row; none for any other identifier, none, or an unset id.
    static std::optional<std::string> appStoreIDByBundleIdentifier(const std::optional<std::string>& identifier,
                                                                   const Bundle& bundle = Bundle::main());
    // The store id of the bundle's identifier.
    static std::optional<std::string> currentAppAppStoreID(const Bundle& bundle = Bundle::main());
    // The store page of this application: only an https address is answered.
    static std::optional<std::string> currentAppStorePageAddress(const Bundle& bundle = Bundle::main());
};
