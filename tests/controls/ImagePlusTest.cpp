/*
 * Exercises the ImagePlus helpers for fitting, resizing, swatches, Base64 and saving with pictures
 * that are half red and half blue. A result is reduced to a 4 x 4 text of sampled letters, so a
 * failed comparison shows at once which part of the picture was kept and where it lies. The saving
 * test also makes the rename step of AtomicFile fail and must clear that setting again before
 * further saves.
 */
#include "controls/ImagePlus.h"

#include "platform/foundation/AtomicFile.h"
#include "tests/controls/PixelCount.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

const QColor kRed(220, 20, 20);
const QColor kBlue(20, 20, 220);

// Red on the left and blue on the right when wide; red above blue when tall.
QImage twoColours(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    if (width >= height) {
        painter.fillRect(0, 0, width / 2, height, kRed);
        // The second half takes width - width / 2, so an odd width leaves no unpainted column: 5
        // splits into 2 and 3.
        painter.fillRect(width / 2, 0, width - width / 2, height, kBlue);
    } else {
        painter.fillRect(0, 0, width, height / 2, kRed);
        painter.fillRect(0, height / 2, width, height - height / 2, kBlue);
    }
    return image;
}

bool near(const QColor& a, const QColor& b) {
    // The tolerance of 24 absorbs JPEG loss and scaling. It cannot confuse the two test colours,
    // which lie 200 apart in both red and blue. Alpha is not compared.
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 &&
           std::abs(a.blue() - b.blue()) <= 24;
}

// A 4 x 4 grid of samples, a row per word: "r" red, "b" blue, "." transparent, "?" anything else.
std::string samples(const QImage& image) {
    std::string text;
    for (int row = 0; row < 4; ++row) {
        if (row) text += ' ';
        for (int column = 0; column < 4; ++column) {
            // Samples the centre of each of the 16 cells. For a width of 100 the columns are 12,
            // 37, 62 and 87, well away from the colour border at 50.
            const QColor pixel =
                image.pixelColor(image.width() * (2 * column + 1) / 8, image.height() * (2 * row + 1) / 8);
            text += pixel.alpha() == 0 ? '.' : near(pixel, kRed) ? 'r' : near(pixel, kBlue) ? 'b' : '?';
        }
    }
    return text;
}

TEST(ImagePlus, FittingShowsWhichPartOfThePictureWasKept) {
    struct Case {
        const char* name;
        QSize picture;
        int method;
        const char* expected;
    };
    // Methods 0, 1 and 2 fill the square and differ in the part they keep; method 3 shows the
    // whole picture. For 200 x 100 that is a 100 x 50 strip in rows 25 to 74, so the samples at
    // rows 12 and 87 are transparent. An unknown method still returns an image of the requested
    // size, fully transparent.
    const std::vector<Case> cases = {
        {"wide, centre", {200, 100}, 0, "rrbb rrbb rrbb rrbb"},
        {"wide, left part", {200, 100}, 1, "rrrr rrrr rrrr rrrr"},
        {"wide, right part", {200, 100}, 2, "bbbb bbbb bbbb bbbb"},
        {"wide, whole", {200, 100}, 3, ".... rrbb rrbb ...."},
        {"tall, centre", {100, 200}, 0, "rrrr rrrr bbbb bbbb"},
        {"tall, top part", {100, 200}, 1, "rrrr rrrr rrrr rrrr"},
        {"tall, bottom part", {100, 200}, 2, "bbbb bbbb bbbb bbbb"},
        {"tall, whole", {100, 200}, 3, ".rr. .rr. .bb. .bb."},
        {"no such method", {200, 100}, 4, ".... .... .... ...."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage fitted = ImagePlus::imageToFitSizeMethod(
            twoColours(c.picture.width(), c.picture.height()), {100, 100}, c.method);
        ASSERT_EQ(fitted.size(), QSize(100, 100));
        EXPECT_EQ(samples(fitted), c.expected);
    }
    // The two named helpers must match methods 0 and 3 for the same picture.
    EXPECT_EQ(samples(ImagePlus::imageCroppedToFitSize(twoColours(200, 100), {100, 100})),
              "rrbb rrbb rrbb rrbb");
    EXPECT_EQ(samples(ImagePlus::imageScaledToFitSize(twoColours(200, 100), {100, 100})),
              ".... rrbb rrbb ....");
    EXPECT_TRUE(ImagePlus::imageToFitSizeMethod(QImage(), {100, 100}, 0).pixelColor(50, 50).alpha() == 0);
}

TEST(ImagePlus, SwatchesAndResizing) {
    const QImage swatch = ImagePlus::imageWithColorSize(kBlue, {3, 2});
    ASSERT_EQ(swatch.size(), QSize(3, 2));
    EXPECT_EQ(pixelsNear(swatch, kBlue, 0), 6);
    // An invalid colour gives a null image rather than a black swatch.
    EXPECT_TRUE(ImagePlus::imageWithColorSize(QColor(), {3, 2}).isNull());

    // Resizing ignores the proportions: the 2:1 picture fills the whole square, with no
    // transparent bands as in method 3.
    const QImage resized = ImagePlus::resizedImage(twoColours(200, 100), {40, 40});
    ASSERT_EQ(resized.size(), QSize(40, 40));
    EXPECT_EQ(samples(resized), "rrbb rrbb rrbb rrbb");
    EXPECT_TRUE(ImagePlus::resizedImage(QImage(), {40, 40}).isNull());
}

TEST(ImagePlus, Base64RoundTripAndRefusals) {
    const std::optional<std::string> text = ImagePlus::imageInBase64(twoColours(40, 20));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->rfind("/9j/", 0), 0u) << "JPEG";
    // The text has to be one unbroken line.
    EXPECT_EQ(text->find('\n'), std::string::npos);
    const QImage back = ImagePlus::imageWithBase64(*text);
    ASSERT_EQ(back.size(), QSize(40, 20));
    EXPECT_EQ(samples(back), "rrbb rrbb rrbb rrbb");

    EXPECT_FALSE(ImagePlus::imageInBase64(QImage()));
    EXPECT_TRUE(ImagePlus::imageWithBase64("").isNull());
    EXPECT_TRUE(ImagePlus::imageWithBase64("bm90IGFuIGltYWdl").isNull()); // "not an image"
}

TEST(ImagePlus, FilesAreWrittenWholeOrNotAtAll) {
    struct Case {
        const char* name;
        // A plain function pointer lets the three writers go through the same checks.
        bool (*save)(const QImage&, const std::string&);
        const char* header;
    };
    const std::vector<Case> cases = {
        {"jpeg", ImagePlus::saveAsJpegWithPath, "\xFF\xD8\xFF"},
        {"tiff", ImagePlus::saveAsTiffWithPath, "II*"},
        {"png", ImagePlus::saveAsPngWithPath, "\x89PNG"},
    };
    TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path() + "/picture." + c.name;
        ASSERT_TRUE(c.save(twoColours(40, 20), path));
        const std::string written = readBytes(path);
        EXPECT_EQ(written.rfind(c.header, 0), 0u);
        EXPECT_EQ(samples(QImage(QString::fromStdString(path))), "rrbb rrbb rrbb rrbb");

        // A write that fails on the way leaves the old picture as it was.
        AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
        // The second picture is tall instead of wide, so the file's bytes would change if it got
        // through.
        EXPECT_FALSE(c.save(twoColours(20, 40), path));
        // The setting is cleared so that it cannot affect the saves that follow, here and in the
        // next case.
        AtomicFile::failStepForTesting(std::nullopt);
        EXPECT_EQ(readBytes(path), written);

        // Refusals are reported by the return value: a null picture, an empty path, and a folder
        // that does not exist and is not created.
        EXPECT_FALSE(c.save(QImage(), folder.path() + "/null"));
        EXPECT_FALSE(c.save(twoColours(4, 4), ""));
        EXPECT_FALSE(c.save(twoColours(4, 4), folder.path() + "/missing/picture"));
    }
    EXPECT_EQ(ImagePlus::pngRepresentation(twoColours(4, 4)).left(4), QByteArray("\x89PNG"));
    EXPECT_TRUE(ImagePlus::pngRepresentation(QImage()).isEmpty());
}

} // namespace
