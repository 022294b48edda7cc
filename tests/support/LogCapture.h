#pragma once

#include "ZKLog.h"

#include <string>
#include <vector>

// Collects what is logged while it lives.
class LogCapture {
  public:
    LogCapture() {
        ZKLog::setSink([this](const std::string& message) { lines.push_back(message); });
    }
    ~LogCapture() { ZKLog::setSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
};
