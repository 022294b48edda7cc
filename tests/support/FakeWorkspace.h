#pragma once

#include "platform/foundation/Workspace.h"

#include <string>
#include <vector>

// Records the addresses opened; installs itself as the shared opener for its lifetime.
class FakeUrlOpener : public UrlOpener {
  public:
    FakeUrlOpener() { UrlOpener::setShared(this); }
    ~FakeUrlOpener() override {
        if (UrlOpener::shared() == this) UrlOpener::setShared(nullptr);
    }
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

// Answers what the test sets (reachable at first); installs itself as the shared monitor.
class FakeReachabilityMonitor : public ReachabilityMonitor {
  public:
    FakeReachabilityMonitor() { ReachabilityMonitor::setShared(this); }
    ~FakeReachabilityMonitor() override {
        if (ReachabilityMonitor::shared() == this) ReachabilityMonitor::setShared(nullptr);
    }
    std::optional<bool> isReachable() const override { return reachable; }
    std::optional<bool> reachable = true;
};
