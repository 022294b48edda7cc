/*
 * Appends notifications to a public list in call order and counts closings apart from it, so
 * closeAll leaves the list as it was.
 */
#pragma once

#include "platform/foundation/DesktopNotifier.h"

#include <string>
#include <vector>

// Remembers every notification shown, as "title|text".
class RecordingDesktopNotifier : public DesktopNotifier {
  public:
    void notify(const std::string& title, const std::string& text) override {
        shown.push_back(title + "|" + text);
    }
    void closeAll() override { ++closings; }
    std::vector<std::string> shown;
    int closings = 0;
};
