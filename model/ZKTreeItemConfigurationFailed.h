#pragma once

#include <stdexcept>
#include <string>

// Thrown when stored data cannot be read into an item at all; nothing in the tree has changed
// when it arrives. The loader of stored copies catches it and keeps (sets aside) the file.
class ZKTreeItemConfigurationFailed : public std::runtime_error {
  public:
    static constexpr const char* name = "ZKTreeItem_Exception_ConfigurationFailed";
    explicit ZKTreeItemConfigurationFailed(const std::string& reason) : std::runtime_error(reason) {}
    std::string reason() const { return what(); }
};
