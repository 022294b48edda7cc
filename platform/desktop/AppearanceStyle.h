#pragma once

#include <QProxyStyle>

// The application's Qt style with what the look needs beyond the palette: in the dark look, check
// boxes edged in the catalogue's "checkbox_border_color"; the style's own edge, taken from the
// window colour, vanishes on a dark back.
class AppearanceStyle : public QProxyStyle {
  public:
    // Over a new instance of the style named `key` ("Fusion").
    explicit AppearanceStyle(const QString& key);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // Makes the application's style an AppearanceStyle over the one it has now.
    static void install();
};
