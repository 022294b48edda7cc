#pragma once

#include <QRectF>
#include <cstddef>

// Where a news row's parts go. Rectangles are in the row's own coordinates with y growing upward
// (origin at the row's bottom), except the buttons', which sit in their flipped container.
// Measured text heights come in from the caller, so every rule here is plain arithmetic.
namespace ZKNewsCellLayout {

inline constexpr double kCollapsedHeight = 60;
inline constexpr double kTitleMaxHeight = 50;
inline constexpr double kButtonHeight = 33;
inline constexpr double kButtonLineStep = 46;

// Buttons go two to a line.
std::size_t buttonLines(std::size_t buttons);
// The extra height of an expanded row: the message's measured height (floored, plus 10) when
// there is a message, and 42 per button line plus 10 when there are buttons.
double detailPartHeight(bool hasMessage, double messageHeight, std::size_t buttons);
// Button `index` of `count` in a container `width` wide (y down): two per line, a last one alone
// on its line spans the width.
QRectF rectForButton(std::size_t index, std::size_t count, double width);

// The title's height (what it needs, floored, at most 50) and its bottom, centred on the line 30
// points below the row's top, 2 points up.
double titleHeight(double neededHeight);
double titleY(double rowHeight, double titleHeight);
// An unread item's date has its lower edge 26 points below the top; a read item's sits on the
// title's line.
double dateY(double rowHeight, double dateHeight, bool isNew);
// The message directly below the top 60 points, at x 15.
QRectF messageFrame(double rowHeight, double width, double messageHeight);
// The button container below the message (20 points under it, or 10 under its top edge when the
// message is empty), across the whole row.
QRectF actionsFrame(const QRectF& message, bool hasMessage, double rowWidth, std::size_t buttons);

} // namespace ZKNewsCellLayout
