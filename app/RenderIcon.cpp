// Writes the application's icon into an icon theme folder for installation:
// <folder>/scalable/apps/<name>.svg and <folder>/<N>x<N>/apps/<name>.png at each size.
#include "app/ui/StatusItemView.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

namespace {

bool writeSvg(const QString& path) {
    constexpr int kSide = 256;
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(kSide, kSide));
    // The view box equals the size, so one painter unit is one SVG unit and the icon is drawn to a
    // side of 256 just as it is for pixels.
    svg.setViewBox(QRect(0, 0, kSide, kSide));
    svg.setTitle(QStringLiteral("Trellune Pro"));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    paintApplicationIcon(painter, kSide);
    return painter.end();
}

bool writePng(const QString& path, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show wherever the icon paints nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintApplicationIcon(painter, side);
    // The painter has to let go of the image before it is saved.
    painter.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <icon theme folder> <icon name>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    // Makes the folder with its parents and returns its path with a closing slash, or an empty
    // string on failure. A folder that exists counts as made, so the tool can run again over its
    // own output.
    const auto made = [&folder](const QString& sub) {
        return QDir(folder).mkpath(sub) ? folder + QLatin1Char('/') + sub + QLatin1Char('/') : QString();
    };
    const QString scalable = made(QStringLiteral("scalable/apps"));
    if (scalable.isEmpty() || !writeSvg(scalable + name + QStringLiteral(".svg"))) {
        std::fprintf(stderr, "cannot write the scalable icon into %s\n", argv[1]);
        return 1;
    }
    for (int side : kApplicationIconSides) {
        // arg() replaces both %1, so a side of 48 gives 48x48/apps. A failure ends the run and
        // leaves the sizes already written.
        const QString sized = made(QStringLiteral("%1x%1/apps").arg(side));
        if (sized.isEmpty() || !writePng(sized + name + QStringLiteral(".png"), side)) {
            std::fprintf(stderr, "cannot write the %d px icon into %s\n", side, argv[1]);
            return 1;
        }
    }
    return 0;
}
