#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the windows and popovers we place may go: on the screen of what they hang from, never
// partly past its edge. Global Qt coordinates.

// The frame moved (not resized) onto the available area of the screen that holds `anchor` (the
// primary screen when none does); a frame larger than the area keeps its top-left corner on it.
QRect fittedToScreen(const QRect& frame, QPoint anchor);

// A window of `size` level with the top of the window `parent`, `gap` apart from it: on its left
// when it fits there on the parent's screen, else on its right, then fitted to that screen.
QRect besideWindow(QSize size, const QRect& parent, int gap);
