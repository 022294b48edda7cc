#pragma once

#include "platform/foundation/RunningApplications.h"

#include <functional>
#include <string>
#include <vector>

// Answers the applications the test sets and records what was asked of it. `activate` makes one
// application the active one and calls the activation handler, as the desktop would.
class FakeRunningApplications : public RunningApplications {
  public:
    bool isSupported() const override { return supported; }
    std::string unsupportedReason() const override { return supported ? std::string() : reason; }
    std::vector<Application> runningApplications() const override {
        ++listings;
        return supported ? applications : std::vector<Application>{};
    }
    void hide(const Application& application) override { hidden.push_back(application.processId); }
    void observeActivation(std::function<void()> handler) override {
        activationHandler = std::move(handler);
        ++observerChanges;
    }

    // Adds a running application (inactive) and answers its process id.
    pid_t launch(const std::string& executablePath) {
        applications.push_back({nextProcessId, executablePath, false});
        return nextProcessId++;
    }
    // Makes the process the active one and reports the change to the observer.
    void activate(pid_t processId) {
        for (auto& application : applications)
            application.isActive = application.processId == processId;
        if (activationHandler) activationHandler();
    }
    bool isObserving() const { return static_cast<bool>(activationHandler); }

    bool supported = true;
    std::string reason = "Unsupported desktop";
    std::vector<Application> applications;
    std::vector<pid_t> hidden;
    std::function<void()> activationHandler;
    int observerChanges = 0;
    mutable int listings = 0;
    pid_t nextProcessId = 1000;
};
