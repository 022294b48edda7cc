#pragma once

#include <QColor>
#include <QImage>
#include <cstdlib>

// How many pixels of `image` lie within `tolerance` of `color` in each of red, green and blue.
inline int pixelsNear(const QImage& image, const QColor& color, int tolerance = 24) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) <= tolerance &&
                std::abs(pixel.green() - color.green()) <= tolerance &&
                std::abs(pixel.blue() - color.blue()) <= tolerance)
                ++count;
        }
    return count;
}
