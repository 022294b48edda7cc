#pragma once

#include <QString>
#include <functional>

class QWidget;

// One strip of the gallery. Each file registers its strips with a static GalleryRegistration;
// the gallery builds every strip twice, once per appearance, with that appearance in force.
struct GallerySection {
    QString title;
    std::function<QWidget*()> build;
};

struct GalleryRegistration {
    GalleryRegistration(const QString& title, std::function<QWidget*()> build);
};

// Strips in title order.
std::vector<GallerySection> gallerySections();
