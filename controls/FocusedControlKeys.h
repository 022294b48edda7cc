#pragma once

#include <QObject>

class QKeyEvent;

// Space presses the focused button or check box and opens the focused pop-up or date picker, ahead
// of any window shortcut bound to it (the window's Start/Pause command). Installed on the
// application.
class FocusedControlKeys : public QObject {
  public:
    using QObject::QObject;

    // Space without a modifier (the keypad's too).
    static bool isPlainSpace(const QKeyEvent& key);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
