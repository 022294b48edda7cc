#pragma once

#include <stdexcept>
#include <string>

// Raised when a stored root matches no storage layout; readers of stored trees catch it and keep
// the file aside rather than lose it.
class ZKTreeItem_Exception_ConfigurationFailed : public std::runtime_error {
  public:
    static constexpr const char* kName = "ZKTreeItem_Exception_ConfigurationFailed";
    explicit ZKTreeItem_Exception_ConfigurationFailed(const std::string& reason)
        : std::runtime_error(reason) {}
    const char* name() const { return kName; }
};
