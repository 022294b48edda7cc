#pragma once

#include <vector>

// Where the tags control puts its "#name" tokens: rows 26 points apart from y 30 under the entry
// field, 4 points apart within a row; a token wider than the control is cut to its width.
struct HVTagsLayout {
    struct Token {
        double x = 0;
        double y = 0;
        double width = 0;
    };
    std::vector<Token> tokens;
    // The height the control needs: 30 without tokens, else the last row's y + 26.
    double controlHeight = 0;

    static constexpr double kTokenHeight = 22;
    static constexpr double kGap = 4;
    static constexpr double kFirstRowY = 30;

    static HVTagsLayout layout(double controlWidth, const std::vector<double>& tokenWidths);
};
