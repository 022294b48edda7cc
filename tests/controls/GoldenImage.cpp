/*
 * Compares a drawing pixel by pixel with a stored PNG and turns the outcome into a GoogleTest
 * result whose message says where to look. The drawing is written to the output folder first, then
 * the golden is loaded, its size is checked, and the pixels are compared. A diff picture is built
 * along the way but saved only if some pixel is out of tolerance, so a missing golden or a wrong
 * size leaves just the actual image.
 */
#include "tests/controls/GoldenImage.h"

#include <QDir>
#include <cstdlib>

namespace {

// Antialiasing may differ by a step or two between machines; anything more is a real change.
constexpr int kChannelTolerance = 2;

bool pixelsClose(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= kChannelTolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= kChannelTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kChannelTolerance &&
           std::abs(qAlpha(a) - qAlpha(b)) <= kChannelTolerance;
}

QString outputPath(const QString& name, const char* suffix) {
    // The folder is created on demand, since QImage::save does not create missing folders.
    QDir().mkpath(QStringLiteral(TRELLUNE_GOLDEN_OUTPUT_DIR));
    return QStringLiteral(TRELLUNE_GOLDEN_OUTPUT_DIR "/%1.%2.png").arg(name, QLatin1String(suffix));
}

} // namespace

::testing::AssertionResult matchesGolden(const QImage& actualImage, const QString& name) {
    // Both pictures are brought to the same format, so neither the drawing's own format nor that
    // of the loaded PNG affects the comparison.
    const QImage actual = actualImage.convertToFormat(QImage::Format_ARGB32);
    const QString actualPath = outputPath(name, "actual");
    actual.save(actualPath);
    const QString goldenPath = QStringLiteral(TRELLUNE_GOLDEN_DIR "/%1.png").arg(name);
    const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_ARGB32);
    if (golden.isNull())
        return ::testing::AssertionFailure() << "no golden " << goldenPath.toStdString()
                                             << "; actual image in " << actualPath.toStdString();
    // The loop below reads both pictures at the same coordinates, so unequal sizes must have
    // returned by then.
    if (golden.size() != actual.size())
        return ::testing::AssertionFailure()
               << "golden " << name.toStdString() << " is " << golden.width() << "x" << golden.height()
               << ", drawing is " << actual.width() << "x" << actual.height() << "; actual image in "
               << actualPath.toStdString();
    QImage diff(actual.size(), QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const bool same = pixelsClose(actual.pixel(x, y), golden.pixel(x, y));
            differing += same ? 0 : 1;
            diff.setPixel(x, y, same ? qRgba(255, 255, 255, 255) : qRgba(255, 0, 0, 255));
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    const QString diffPath = outputPath(name, "diff");
    diff.save(diffPath);
    return ::testing::AssertionFailure()
           << differing << " pixels differ from golden " << name.toStdString() << "; see "
           << actualPath.toStdString() << " and " << diffPath.toStdString();
}
