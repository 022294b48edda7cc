#pragma once

#include <QColor>
#include <cstdint>

// The colour of pie slice `index` and its legend box: the palette's named colour, white past it.
QColor pieChartColorAtIndex(std::int64_t index);
// A grey of that white level (0 to 1), alpha 1, as the report's default colours are given.
QColor whiteColor(double level);
