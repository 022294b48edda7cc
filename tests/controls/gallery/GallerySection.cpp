/*
 * Gathers the strips in one shared list as registrations are constructed, and hands out sorted
 * copies.
 */
#include "tests/controls/gallery/GallerySection.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<GallerySection>& registry() {
    // Created on first use, so registrations in other files may run in any start-up order.
    static std::vector<GallerySection> sections;
    return sections;
}
} // namespace

GalleryRegistration::GalleryRegistration(const QString& title, std::function<QWidget*()> build) {
    registry().push_back({title, std::move(build)});
}

std::vector<GallerySection> gallerySections() {
    std::vector<GallerySection> sections = registry();
    // Stable, so strips with equal titles stay in the order they were registered.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const GallerySection& a, const GallerySection& b) { return a.title < b.title; });
    return sections;
}
