#pragma once

#include <optional>
#include <string>

// One row of the settings table: what it shows, the key it edits and the cell class that shows it.
// A plain value: a container rebuilds its rows on every update and never edits one in place.
class KTSettingsRowObject {
  public:
    KTSettingsRowObject(std::optional<std::string> title, std::optional<std::string> key,
                        std::string cellClass, double height, std::optional<bool> details = std::nullopt);
    // The same with the title looked up in the main bundle's strings first (none stays none).
    static KTSettingsRowObject objWithLocalizedTitle(const std::optional<std::string>& title,
                                                     std::optional<std::string> key, std::string cellClass,
                                                     double height,
                                                     std::optional<bool> details = std::nullopt);

    // Already localised; none for separators and filler rows.
    const std::optional<std::string>& title() const { return title_; }
    // A settings key, a fixed row key, a work type's id, an application's path or a website's index.
    const std::optional<std::string>& key() const { return key_; }
    const std::string& cellClass() const { return cellClass_; }
    // Points; the table adds 2.
    double height() const { return height_; }
    // Block-list rows only: true for an application row, false for a website row.
    const std::optional<bool>& details() const { return details_; }

  private:
    std::optional<std::string> title_;
    std::optional<std::string> key_;
    std::string cellClass_;
    double height_;
    std::optional<bool> details_;
};
