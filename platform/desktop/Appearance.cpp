#include "Appearance.h"

#include <QGuiApplication>
#include <QPalette>

Appearance& Appearance::instance() {
    static Appearance appearance;
    return appearance;
}

void Appearance::setMode(Mode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    emit changed();
}

bool Appearance::isDark() const {
    switch (mode_) {
    case Mode::Light:
        return false;
    case Mode::Dark:
        return true;
    case Mode::System:
        break;
    }
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}
