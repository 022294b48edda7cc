#pragma once

#include <QImage>
#include <string_view>

// The timer screen's artwork, drawn at twice the resolution in the current appearance: "Play",
// "pause", "Play_green", "cross" (the round button, 32 x 35), "arrows" (the pop-up, 17 x 24),
// "news_icon" (the badge, 12 x 12) and the screen's buttons "skip", "done", "list" and "options"
// (28 x 28). Any other name is an empty image.
QImage timerScreenImage(std::string_view name);
