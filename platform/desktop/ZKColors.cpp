/*
 * Looks up named colours in JSON catalogues that give a light and a dark value, and converts
 * between QColor and ZKColor. A catalogue is read the first time its path is asked for and kept
 * for the rest of the run, so later changes to the file are not seen. Names it lacks fall back to
 * the caller's default.
 */
#include "platform/desktop/ZKColors.h"

#include "platform/desktop/Appearance.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <QtDebug>
#include <algorithm>
#include <map>
#include <optional>

namespace {

// Both values are set in a loaded catalogue; an entry without a dark value carries the light one
// twice.
struct CatalogueColor {
    QColor light;
    QColor dark;
};

// "#RRGGBB" or "#RRGGBBAA", strictly; the catalogue is ours, so anything else is a mistake in it.
std::optional<QColor> parseCatalogueValue(const QString& text) {
    const std::string value = text.toStdString();
    // The length is tested first, so the characters read below exist: "#FF800040" gives 255, 128,
    // 0 and alpha 64. Without the last pair the colour stays opaque.
    if ((value.size() != 7 && value.size() != 9) || value[0] != '#') return std::nullopt;
    if (value.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return std::nullopt;
    QColor color(hexPairValue(value, 1), hexPairValue(value, 3), hexPairValue(value, 5));
    if (value.size() == 9) color.setAlpha(hexPairValue(value, 7));
    return color;
}

using Catalogue = std::map<std::string, CatalogueColor, std::less<>>;

Catalogue loadCatalogue(const QString& path) {
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "colour catalogue missing:" << path;
        return catalogue;
    }
    // Text that does not parse as a JSON object gives no entries, hence an empty catalogue.
    const QJsonObject entries = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QJsonObject entry = it->toObject();
        const auto light = parseCatalogueValue(entry.value(QLatin1String("light")).toString());
        // Only a missing dark value falls back to light; one that is present but malformed rejects
        // the whole entry.
        const auto dark = entry.contains(QLatin1String("dark"))
                              ? parseCatalogueValue(entry.value(QLatin1String("dark")).toString())
                              : light;
        if (!light || !dark) {
            qWarning() << "colour catalogue: bad entry" << it.key();
            continue;
        }
        catalogue.emplace(it.key().toStdString(), CatalogueColor{*light, *dark});
    }
    return catalogue;
}

} // namespace

QColor colorNamed(std::string_view name, const QColor& defaultColor) {
    // The appearance is read at each call, so a colour kept by the caller does not follow a later
    // switch between light and dark.
    return colorNamedInCatalogue(QStringLiteral(":/colors.json"), name, Appearance::instance().isDark(), defaultColor);
}

QColor colorNamedInCatalogue(const QString& path, std::string_view name, bool dark, const QColor& defaultColor) {
    // Main thread only, as every drawing is.
    static std::map<QString, Catalogue> catalogues;
    auto loaded = catalogues.find(path);
    // A failed load is kept too, as an empty catalogue, so its warning comes once and not at each
    // drawing.
    if (loaded == catalogues.end()) loaded = catalogues.emplace(path, loadCatalogue(path)).first;
    if (name.empty()) return defaultColor;
    const auto found = loaded->second.find(name);
    if (found == loaded->second.end()) return defaultColor;
    return dark ? found->second.dark : found->second.light;
}

QColor toQColor(const ZKColor& color) {
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}

ZKColor fromQColor(const QColor& color) {
    // Colours held in another model, such as HSV, are converted once before the four components
    // are read.
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

QColor colorWithHEX(std::uint32_t rgb) {
    return toQColor(ZKColor::colorWithHEX(rgb));
}

QColor colorWithHEXString(std::string_view text) {
    return toQColor(ZKColor::colorWithHEXString(text));
}

QColor colorWithRGBA(int red, int green, int blue, double alpha) {
    return toQColor(ZKColor::colorWithIntRed(red, green, blue, alpha));
}

QColor applicationRed() {
    // The default is the same in light and dark; it shows only when the catalogue has no such
    // entry.
    return colorNamed("app_red_color", colorWithHEX(0xFD8F86));
}

QColor applicationGreen() {
    return colorNamed("app_green_color", colorWithHEX(0x62C6A6));
}

QColor lightGrayColor() {
    // The divisor must stay floating point: 2 / 3 in integers would give 0, which is black.
    return QColor::fromRgbF(2 / 3.0, 2 / 3.0, 2 / 3.0);
}
QColor grayColor() {
    return QColor::fromRgbF(0.5, 0.5, 0.5);
}
QColor darkGrayColor() {
    return QColor::fromRgbF(1 / 3.0, 1 / 3.0, 1 / 3.0);
}

void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    // An invalid colour leaves the widget as it is. Otherwise its palette is copied, changed in
    // one role and set again, which keeps the other roles.
    if (!color.isValid()) return;
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}
