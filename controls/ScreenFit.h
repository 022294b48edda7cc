#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where the windows and popovers we place may go: on the screen of what they hang from, never
// partly past the edges of its available area (panels and docks left free). Global Qt coordinates.

// The frame moved (not resized) onto the available area of the screen that holds `anchor` (the
// primary screen when none does); a frame larger than the area keeps its top-left corner on it.
QRect fittedToScreen(const QRect& frame, QPoint anchor);

// The frame moved sideways next to the window `parent`, `gap` apart from it: on its left when it
// fits there on the parent's screen, else on its right; then fitted to that screen.
QRect besideWindow(const QRect& frame, const QRect& parent, int gap);

// Moves the window (a popover) to `topLeft`, fitted to the screen that holds `anchor`.
void moveOnScreen(QWidget& window, QPoint topLeft, QPoint anchor);
