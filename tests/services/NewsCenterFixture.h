#pragma once

#include "services/ZKNewsCenter.h"

#include "tests/peers/ScriptedHttpsPeer.h"
#include "tests/services/NewsTestSupport.h"
#include "tests/support/FakeWorkspace.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

// Records what the news centre tells its delegates, its window port and its notification port.
struct RecordingNewsPorts : ZKNewsCenterDelegate, ZKNewsWindowPort, ZKNewsNotificationPort {
    std::vector<std::string> events;
    int replies = 0; // loaded or failed

    void newsCenterDidBeginLoading(ZKNewsCenter&) override { events.push_back("begin"); }
    void newsCenterDidLoadData(ZKNewsCenter&) override {
        events.push_back("loaded");
        ++replies;
    }
    void newsCenterDidFailLoading(ZKNewsCenter&) override {
        events.push_back("failed");
        ++replies;
    }
    void newsCenterDidChangeNeedShowBadgeState(ZKNewsCenter&, bool show) override {
        events.push_back(show ? "badge:on" : "badge:off");
    }
    void willOpenNewsWindowFrom(const std::string& source) override { events.push_back("will-open:" + source); }
    void openNewsWindow(ZKNewsCenter&, std::optional<NewsAppearance> appearance) override {
        events.push_back(std::string("window:") + (appearance == NewsAppearance::Light ? "light" : "other"));
    }
    void deliverNotification(const std::string& identifier, const std::string& title,
                             const std::string& text) override {
        events.push_back("notify:" + identifier + "|" + title + "|" + text);
    }
};

// A news centre on a news service over HTTPS on 127.0.0.1, whose certificate comes from a test
// authority the centre is told to trust.
struct NewsCenterFixture : NewsWorld {
    static constexpr const char* kBundle = "com.ombrelyn.kettledesk";
    static constexpr const char* kToken = "news0tkn1";

    TestCertificateAuthority authority;
    std::string authorityFile = home.path() + "/authority.pem";
    ScriptedHttpsPeer peer{authority};
    FakeReachabilityMonitor reachability;
    RecordingNewsPorts ports;
    std::unique_ptr<ZKNewsCenter> center;

    NewsCenterFixture() { authority.writePem(authorityFile); }
    ~NewsCenterFixture() {
        if (center) center->removeDelegate(&ports);
    }

    std::string cachePath() const { return home.path() + "/NewsCenterData"; }

    // A centre as the application makes it at start-up, configured. With no skips its first check
    // goes out at once (unless the 12-hour gate holds): it gets `first` and is waited for.
    void start(const std::string& host, ScriptedHttpsPeer::Answer first = {404, "Not found"},
               std::int64_t skips = 0) {
        if (center) center->removeDelegate(&ports);
        center.reset();
        ZKNewsCenter::Dependencies dependencies;
        dependencies.settings.newsHost = host;
        dependencies.settings.newsToken = kToken;
        dependencies.settings.caFile = authorityFile;
        dependencies.cachePath = cachePath();
        dependencies.bundleID = kBundle;
        dependencies.standard = &standard;
        dependencies.suite = &suite;
        dependencies.window = &ports;
        dependencies.notifications = &ports;
        center = std::make_unique<ZKNewsCenter>(dependencies);
        center->setForceAquaAppearance(false);
        center->setNumberTimesForStartLoadingNews(skips);
        center->addDelegate(&ports);
        const std::optional<double> last = center->lastUpdateMoment();
        const bool asks = skips == 0 && (!last || *last > scheduler.now() ||
                                         scheduler.now() - *last >= ZKNewsCenter::kUpdateInterval);
        if (asks) peer.script(std::move(first));
        const int before = ports.replies;
        center->configurate(true);
        if (asks) waitForReply(before);
        center->waitForSaves();
    }
    void start(ScriptedHttpsPeer::Answer first = {404, "Not found"}) { start(peer.host(), std::move(first)); }

    // Runs the main scheduler until a reply (or failure) more than `before` has arrived.
    void waitForReply(int before) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ports.replies <= before && std::chrono::steady_clock::now() < deadline) {
            scheduler.runPending();
            if (ports.replies <= before) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GT(ports.replies, before) << "no reply came";
    }
    // Past the 12-hour gate, the next check asks the service for the scripted answer.
    void fetch(ScriptedHttpsPeer::Answer answer) {
        peer.script(std::move(answer));
        scheduler.advance(ZKNewsCenter::kUpdateInterval + 1);
        const int before = ports.replies;
        center->checkNewsUpdates();
        waitForReply(before);
        center->waitForSaves();
    }
    std::string list() const { return center->data() ? listString(*center->data()) : "(none)"; }
};
