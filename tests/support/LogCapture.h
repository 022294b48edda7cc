#pragma once

#include "platform/foundation/ZKLog.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Collects what is logged while it lives. Lines may come from any thread; read them once the work
// that logs has ended. A line logged after the capture ends is dropped.
class LogCapture {
  public:
    LogCapture() : state_(std::make_shared<State>(this)) {
        ZKLog::setSink([state = state_](const std::string& message) {
            std::lock_guard lock(state->mutex);
            if (state->capture) state->capture->lines.push_back(message);
        });
    }
    ~LogCapture() {
        ZKLog::setSink(nullptr);
        std::lock_guard lock(state_->mutex);
        state_->capture = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

  private:
    struct State {
        explicit State(LogCapture* capture) : capture(capture) {}
        std::mutex mutex;
        LogCapture* capture;
    };
    std::shared_ptr<State> state_;
};
