/*
 * Turns a family name and a drawing size into a QFont: the family is chosen first, a pinned one
 * before any other, then resizedFont converts the size using the primary screen's DPI.
 */
#include "platform/desktop/ZKFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace {

QString& pinnedFamily() {
    static QString family;
    return family;
}

// Families that look closest to the named ones, best first; fontconfig picks the first installed.
QString installedFamily(const QString& name) {
    QString family = name;
    if (family.compare(QLatin1String("HelveticaNeue"), Qt::CaseInsensitive) == 0)
        family = QStringLiteral("Helvetica Neue");
    // The static initialiser registers the substitutes once per process, as Qt's substitution
    // table is shared by all fonts.
    static const bool substituted = [] {
        const QStringList neighbours = {QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans"),
                                        QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                        QStringLiteral("DejaVu Sans")};
        QFont::insertSubstitutions(QStringLiteral("Helvetica Neue"), neighbours);
        return true;
    }();
    (void)substituted;
    return family;
}

double pointsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96;
}

} // namespace

QFont resizedFont(QFont font, double size) {
    // At 96 DPI a size of 16 becomes 12 points, at 144 DPI 8 points; both come out 16 pixels high.
    font.setPointSizeF(size * 72.0 / pointsPerInch());
    return font;
}

double fontSize(const QFont& font) {
    // Needs a font sized in points: pointSizeF gives -1 for one sized in pixels.
    return font.pointSizeF() * pointsPerInch() / 72.0;
}

QFont namedFont(const QString& family, double size) {
    return resizedFont(QFont(pinnedFamily().isEmpty() ? installedFamily(family) : pinnedFamily()), size);
}

QFont systemFont(double size) {
    QFont font = pinnedFamily().isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                                          : QFont(pinnedFamily());
    return resizedFont(font, size);
}

void pinFontFamily(const QString& family) {
    // Fonts already made keep their family.
    pinnedFamily() = family;
}
