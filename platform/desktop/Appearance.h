#pragma once

#include <QObject>

// The light or dark look the named colours are taken in. The user's choice ("as_app_appearance":
// 0 system, 1 light, 2 dark) sets the mode; tests pin Light.
class Appearance : public QObject {
    Q_OBJECT

  public:
    enum class Mode { System = 0, Light = 1, Dark = 2 };

    static Appearance& instance();

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    // Dark when chosen, or with System when the desktop's window colour is dark.
    bool isDark() const;

  signals:
    // Views and their owners apply their named colours again on this.
    void changed();

  private:
    Appearance() = default;
    Mode mode_ = Mode::System;
};
