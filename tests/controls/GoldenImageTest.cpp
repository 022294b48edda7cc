#include "tests/controls/GoldenImage.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Any committed golden serves; one pixel changed must fail and leave both pictures behind.
TEST(GoldenImage, DifferenceFailsAndLeavesActualAndDiffImages) {
    QImage image(QStringLiteral(TRELLUNE_GOLDEN_DIR "/progress-ring-0.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(matchesGolden(image, "progress-ring-0"));
    image.setPixelColor(0, 0, Qt::red);
    const QString out = QStringLiteral(TRELLUNE_GOLDEN_OUTPUT_DIR "/progress-ring-0");
    QFile::remove(out + ".diff.png");
    EXPECT_FALSE(matchesGolden(image, "progress-ring-0"));
    EXPECT_TRUE(QFile::exists(out + ".actual.png"));
    EXPECT_TRUE(QFile::exists(out + ".diff.png"));
    EXPECT_FALSE(matchesGolden(image, "no-such-golden"));
    // Leave nothing that update-goldens could take for a drawing.
    for (const QString& path : {out + ".actual.png", out + ".diff.png",
                                QStringLiteral(TRELLUNE_GOLDEN_OUTPUT_DIR "/no-such-golden.actual.png")})
        QFile::remove(path);
}

} // namespace
