/*
 * Builds the value object for one settings row; the two ways in differ only in whether the title
 * is translated first.
 */
#include "preferences/KTSettingsRowObject.h"

#include "platform/foundation/Bundle.h"

KTSettingsRowObject::KTSettingsRowObject(std::optional<std::string> title, std::optional<std::string> key,
                                         std::string cellClass, double height, std::optional<bool> details)
    : title_(std::move(title)), key_(std::move(key)), cellClass_(std::move(cellClass)), height_(height),
      details_(details) {}

KTSettingsRowObject KTSettingsRowObject::objWithLocalizedTitle(const std::optional<std::string>& title,
                                                               std::optional<std::string> key,
                                                               std::string cellClass, double height,
                                                               std::optional<bool> details) {
    // A missing title skips the lookup and stays none, so separators and fillers keep having no
    // title; key, cell class, height and details pass through unchanged.
    std::optional<std::string> shown;
    if (title) shown = Bundle::main().localizedString(*title);
    return KTSettingsRowObject(std::move(shown), std::move(key), std::move(cellClass), height, details);
}
