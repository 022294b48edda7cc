#pragma once

// Stand-ins for the parts of the application around the root controller that are not built yet.

#include "shell/KTShellServices.h"

// The neighbours that are not built yet: they do nothing.
struct InterimNeighbours : KTMakerServicesPort {
    void offerToRateAtPoint(int) override {}
    void configureRatePrompt() override {}
    void trackPublicInfo() override {}
    void configureNewsCenter() override {}
    void checkNewsUpdates() override {}
    bool tryOpenNewsCenterWithNotification(const Value&) override { return false; }
};
