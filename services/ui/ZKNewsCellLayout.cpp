/*
 * Computes heights and rectangles for a news row without touching a widget. detailPartHeight says
 * how much an expanded row must grow, and messageFrame and actionsFrame divide up that space, so
 * their margins have to change together.
 */
#include "services/ui/ZKNewsCellLayout.h"

#include <algorithm>
#include <cmath>

namespace ZKNewsCellLayout {

// Rounds up: 3 buttons need 2 lines, and 0 need none.
std::size_t buttonLines(std::size_t buttons) { return (buttons + 1) / 2; }

double detailPartHeight(bool hasMessage, double messageHeight, std::size_t buttons) {
    const double message = hasMessage ? std::floor(messageHeight) + 10 : 0;
    const double actions = buttons == 0 ? 0 : double(buttonLines(buttons)) * 42 + 10;
    return message + actions;
}

QRectF rectForButton(std::size_t index, std::size_t count, double width) {
    const double y = double(index / 2) * kButtonLineStep;
    // An even index that is also the last has no neighbour: with 3 buttons, index 2 gets a line to
    // itself at y 46.
    if (index + 1 == count && index % 2 == 0) return {15, y, width - 28, kButtonHeight};
    // At width 420 each button is 189 wide, the left one at x 14 and the right one at x 218.
    const double buttonWidth = std::floor((width - 42) / 2);
    return {index % 2 == 0 ? 14 : buttonWidth + 29, y, buttonWidth, kButtonHeight};
}

double titleHeight(double neededHeight) { return std::min(std::floor(neededHeight), kTitleMaxHeight); }

double titleY(double rowHeight, double titleHeight) {
    return std::floor(rowHeight - 30 - titleHeight / 2) + 2;
}

double dateY(double rowHeight, double dateHeight, bool isNew) {
    return isNew ? std::floor(rowHeight - 26) : std::floor(rowHeight - 30 - dateHeight / 2 + 2);
}

QRectF messageFrame(double rowHeight, double width, double messageHeight) {
    return {15, rowHeight - 60 - messageHeight, width, messageHeight};
}

QRectF actionsFrame(const QRectF& message, bool hasMessage, double rowWidth, std::size_t buttons) {
    const double lines = double(buttonLines(buttons));
    // This is 42 per line, as in detailPartHeight. A row with a 40 point message and one button is
    // 60 + 50 + 52 = 162 high; the message starts at y 62 and the container at 62 - 10 - 10 - 42 =
    // 0, exactly the row's bottom.
    const double height = lines * 32 + lines * 10;
    const double above = hasMessage ? message.y() - 10 : message.y() + message.height();
    return {0, above - 10 - height, rowWidth, height};
}

} // namespace ZKNewsCellLayout
