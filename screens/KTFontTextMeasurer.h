#pragma once

#include "screens/logic/KTTasksViewPorts.h"

// Measures titles with the font the task rows set them in (KTTaskCell::titleFont).
class KTFontTextMeasurer : public KTTextMeasurer {
  public:
    double heightOfText(const std::string& text, double width) const override;
};
