#include "ZKColors.h"

#include "Appearance.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <QtDebug>
#include <algorithm>
#include <map>
#include <optional>

namespace {

struct CatalogueColor {
    QColor light;
    QColor dark;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads up to two hex digits, stopping at the first other character.
int hexPair(std::string_view digits, std::size_t start) {
    int value = 0;
    for (std::size_t i = start; i < start + 2 && i < digits.size(); ++i) {
        const int digit = hexDigit(digits[i]);
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return value;
}

// "#RRGGBB" or "#RRGGBBAA", strictly; the catalogue is ours, so anything else is a mistake in it.
std::optional<QColor> parseCatalogueValue(const QString& text) {
    const std::string value = text.toStdString();
    if ((value.size() != 7 && value.size() != 9) || value[0] != '#') return std::nullopt;
    for (std::size_t i = 1; i < value.size(); ++i)
        if (hexDigit(value[i]) < 0) return std::nullopt;
    QColor color(hexPair(value, 1), hexPair(value, 3), hexPair(value, 5));
    if (value.size() == 9) color.setAlpha(hexPair(value, 7));
    return color;
}

std::map<std::string, CatalogueColor, std::less<>> loadCatalogue() {
    std::map<std::string, CatalogueColor, std::less<>> catalogue;
    QFile file(QStringLiteral(":/colors.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("colour catalogue missing");
        return catalogue;
    }
    const QJsonObject entries = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QJsonObject entry = it->toObject();
        const auto light = parseCatalogueValue(entry.value(QLatin1String("light")).toString());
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
    static const auto catalogue = loadCatalogue();
    if (name.empty()) return defaultColor;
    const auto found = catalogue.find(name);
    if (found == catalogue.end()) return defaultColor;
    return Appearance::instance().isDark() ? found->second.dark : found->second.light;
}

QColor colorWithHEX(std::uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QColor colorWithHEXString(std::string_view text) {
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c != '#'; });
    return QColor(hexPair(digits, 0), hexPair(digits, 2), hexPair(digits, 4));
}

QColor colorWithRGBA(int red, int green, int blue, double alpha) {
    QColor color;
    color.setRgbF(std::clamp(red, 0, 255) / 255.0, std::clamp(green, 0, 255) / 255.0,
                  std::clamp(blue, 0, 255) / 255.0, std::clamp(alpha, 0.0, 1.0));
    return color;
}

QColor lightGrayColor() {
    return QColor::fromRgbF(2 / 3.0, 2 / 3.0, 2 / 3.0);
}
QColor grayColor() {
    return QColor::fromRgbF(0.5, 0.5, 0.5);
}
QColor darkGrayColor() {
    return QColor::fromRgbF(1 / 3.0, 1 / 3.0, 1 / 3.0);
}

void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    if (!color.isValid()) return;
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

QColor applicationRed() {
    return colorNamed("app_red_color", colorWithHEX(0xFD8F86));
}

QColor applicationGreen() {
    return colorNamed("app_green_color", colorWithHEX(0x62C6A6));
}
