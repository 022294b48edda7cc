/*
 * Places tokens from left to right and starts a new row when the next one would cross the
 * control's right edge.
 */
#include "screens/logic/details/HVTagsLayout.h"

#include <algorithm>

HVTagsLayout HVTagsLayout::layout(double controlWidth, const std::vector<double>& tokenWidths) {
    HVTagsLayout result;
    double x = 0;
    double y = kFirstRowY;
    for (double width : tokenWidths) {
        // At control width 100, widths 60 and 50 wrap (64 + 50 > 100): the second token gets y 56,
        // and the height is 82.
        width = std::min(width, controlWidth);
        if (x + width > controlWidth) {
            x = 0;
            y += kTokenHeight + kGap;
        }
        result.tokens.push_back({x, y, width});
        x += width + kGap;
    }
    result.controlHeight = result.tokens.empty() ? y : y + kTokenHeight + kGap;
    return result;
}
