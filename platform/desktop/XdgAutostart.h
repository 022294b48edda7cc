#pragma once

#include "platform/foundation/ShellPorts.h"

#include <string>

// Start at login as an XDG autostart entry, "trellune-pro.desktop" in $XDG_CONFIG_HOME/autostart
// (~/.config/autostart; under $TRELLUNE_HOME/config/autostart when that is set). The entry starts
// the given program with "--autostart".
class XdgAutostart : public Autostart {
  public:
    explicit XdgAutostart(std::string programPath);

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;

    std::string entryPath() const;
    // The Exec value for a program path, quoted as desktop entries require.
    static std::string execLine(const std::string& programPath);

  private:
    std::string programPath_;
};
