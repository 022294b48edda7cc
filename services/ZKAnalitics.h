#pragma once

#include "platform/foundation/Value.h"

#include <string>

// The analytics facade every screen reports its events to. No instance exists in this system:
// `instance()` answers null, so callers that go through it do nothing, and nothing is stored, sent
// or logged. An instance made directly keeps its three flags and nothing else.
class ZKAnalitics {
  public:
    static ZKAnalitics* instance() { return nullptr; }

    void setTrrackingID(const std::string&) {}
    void initialize() {}
    void sendEventWithCategory(const std::string&, const std::string&, const std::string&, const Value&) {}
    void sendOnceEvent(const std::string&, const std::string&, const std::string&, const std::string&,
                       const Value&) {}
    void sendOncePerSessionEvent(const std::string&, const std::string&, const std::string&,
                                 const std::string&, const Value&) {}
    void sendScreenEventWithValue(const std::string&) {}

    bool debugMode() const { return debugMode_; }
    void setDebugMode(bool value) { debugMode_ = value; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool value) { enabled_ = value; }
    bool initialized() const { return initialized_; }
    void setInitialized(bool value) { initialized_ = value; }

  private:
    bool debugMode_ = false;
    bool enabled_ = true;
    bool initialized_ = false;
};
