#pragma once

#include <QObject>
#include <QPalette>
#include <optional>

// The light or dark look the named colours are taken in. The user's choice ("as_app_appearance":
// 0 system, 1 light, 2 dark) sets the mode; tests pin Light. Qt's own widgets follow through the
// application palette: a dark one while the look is dark, the desktop's (or the style's light one)
// otherwise.
class Appearance : public QObject {
    Q_OBJECT

  public:
    enum class Mode { System = 0, Light = 1, Dark = 2 };

    static Appearance& instance();

    Mode mode() const { return mode_; }
    // Also sets the application palette to match.
    void setMode(Mode mode);
    // Dark when chosen, or with System when the desktop's window colour is dark.
    bool isDark() const;
    // The application palette for the current look.
    QPalette palette() const;

  signals:
    // Views and their owners apply their named colours again on this.
    void changed();

  private:
    Appearance() = default;
    // The desktop's own palette, from before the first one of ours replaced it.
    QPalette desktopPalette() const;

    Mode mode_ = Mode::System;
    std::optional<QPalette> desktopPalette_;
};
