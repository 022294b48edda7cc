/*
 * Wires a real ZKAppWebsiteBlocker to fakes so that tests can drive it through its ports. The
 * scheduler comes from the caller, which therefore controls time, while the other ports are public
 * members that a test sets up and inspects directly. The browser bridge accepts whatever is
 * published and reports that no browser has its host.
 */
#pragma once

#include "blocker/BrowserBridge.h"
#include "blocker/ZKAppWebsiteBlocker.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FakeAudioOutput.h"
#include "tests/support/FakeRunningApplications.h"
#include "tests/support/RecordingDesktopNotifier.h"
#include "tests/support/TemporaryFolder.h"

#include <optional>
#include <string>
#include <vector>

class NullBrowserBridge : public BrowserBridge {
  public:
    std::optional<ZKError> publish(const std::vector<std::string>&) override { return std::nullopt; }
    bool isHostPresent(const BlockerBrowser&) const override { return false; }
};

// The real blocker on its own defaults file in a fresh folder, every other port faked.
struct BlockerOnFakes {
    explicit BlockerOnFakes(Scheduler& scheduler)
        : blocker(ZKAppWebsiteBlocker::Ports{defaults, scheduler, applications, notifier, audio, bridge,
                                             "/sounds/blocked.wav", "/opt/trellune/trellune-pro", "file:///ext"}) {}

    // The order of declaration matters: defaults needs the folder's path, and the blocker is built
    // from the members above it and destroyed before them.
    TemporaryFolder folder;
    UserDefaults defaults{folder.path() + "/blocker.plist"};
    FakeRunningApplications applications;
    RecordingDesktopNotifier notifier;
    FakeAudioOutput audio;
    NullBrowserBridge bridge;
    ZKAppWebsiteBlocker blocker;
};
