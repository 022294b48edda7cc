/*
 * Turns palette entries and white levels into Qt colours, handing colorNamed the palette's own RGB
 * value beside the name.
 */
#include "reports/ReportColors.h"

#include "platform/desktop/ZKColors.h"
#include "reports/data/ReportTexts.h"

QColor pieChartColorAtIndex(std::int64_t index) {
    const ReportTexts::PaletteColor color = ReportTexts::pieChartColorAtIndex(index);
    return colorNamed(color.name, colorWithHEX(color.rgb));
}

QColor whiteColor(double level) {
    return QColor::fromRgbF(float(level), float(level), float(level));
}
