#pragma once

#include "platform/foundation/PropertyList.h"
#include "services/ZKNewsCenter.h"
#include "services/ui/ZKNewsWindowController.h"

#include "tests/services/NewsTestSupport.h"
#include "tests/support/FakeWorkspace.h"

#include <QApplication>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

// A news centre with no news service (nothing is requested) over a cache the test writes, and
// its window.
struct NewsWindowFixture : NewsWorld {
    FakeUrlOpener opener;
    FakeReachabilityMonitor reachability;
    std::unique_ptr<ZKNewsCenter> center;
    int subscribes = 0;

    ~NewsWindowFixture() { ZKNewsCenter::setInstance(nullptr); }

    std::string cachePath() const { return home.path() + "/NewsCenterData"; }

    // The items as the cache holds them, list order, then the configured centre.
    void start(const nlohmann::json& news, ZKNewsWindowPort* window = nullptr) {
        const Value cache = replyValue({{"news", news}});
        ASSERT_FALSE(PropertyList::writeBinaryFile(cachePath(), cache));
        ZKNewsCenter::Dependencies dependencies;
        dependencies.cachePath = cachePath();
        dependencies.bundleID = "com.ombrelyn.kettledesk";
        dependencies.standard = &standard;
        dependencies.suite = &suite;
        dependencies.window = window;
        center = std::make_unique<ZKNewsCenter>(dependencies);
        center->configurate(true);
        drain();
    }

    ZKNewsWindowController::Options options() {
        QImage icon(40, 40, QImage::Format_ARGB32);
        icon.fill(QColor(0xFB, 0x90, 0x88));
        return {icon, [this] { ++subscribes; }};
    }

    std::unique_ptr<ZKNewsWindowController> open() {
        auto window = std::make_unique<ZKNewsWindowController>(*center, options());
        window->show();
        drain();
        return window;
    }

    // Runs posted core work and Qt's queued events until nothing is left.
    void drain() {
        for (int round = 0; round < 5; ++round) {
            scheduler.runPending();
            QApplication::processEvents();
        }
        center ? center->waitForSaves() : void();
    }
};
