// The app's share and the widget host in two processes over one TRELLUNE_HOME: this test writes as
// the app, trellune-widget --print-timeline reads as the widget.
#include "platform/foundation/Clock.h"
#include "platform/foundation/ProcessRole.h"
#include "settings/KTAppSettings.h"
#include "sync/share/KTExtentionsSyncManager.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/widget/WidgetFixture.h"
#include "timer/KTPomodoroTimer.h"
#include "widget/Provider.h"
#include "widget/Trellune_Widget.h"

#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <thread>

namespace {

// A status of -1 means that the host could not be started or did not exit normally, for instance
// because a signal ended it.
struct HostRun {
    int status = -1;
    std::string output;
};

// trellune-widget --print-timeline with this process's environment (TRELLUNE_HOME included).
HostRun printTimeline() {
    HostRun run;
    // The host's path is a string literal joined in at compile time. The single quotes keep a path
    // with spaces as one word for the shell.
    FILE* pipe = popen("'" TRELLUNE_WIDGET_HOST "' --print-timeline", "r");
    if (!pipe) return run;
    char buffer[4096];
    // Reads to the end of the output before closing, since a host with more to write than the pipe
    // holds would otherwise be cut off.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A root with default settings and one selected task. Its title holds markup characters, which
// must pass through the file and the JSON unchanged.
class TwoProcessesTest : public ::testing::Test {
  protected:
    TwoProcessesTest() {
        ProcessRole::set(ProcessRole::Kind::App);
        KTExtentionsSyncManager::resetForTesting();
        root->tasksList()->setSelectedTaskId(
            root->tasksList()->addTaskWithTitle("Write <b>the</b> report")->ID());
        root->tasksList()->tick();
    }
    ~TwoProcessesTest() override {
        KTExtentionsSyncManager::resetForTesting();
        ProcessRole::set(ProcessRole::Kind::App);
    }

    // Declared first, so the temporary home is there before the root is made and is removed after
    // the root is gone.
    TemporaryHome home;
    // The other process keeps the real time, so this one starts from it.
    FakeScheduler scheduler{Clock::now()};
    // The share's writes take no virtual time.
    std::shared_ptr<void> drain =
        scheduler.waitForBackground([] { KTExtentionsSyncManager::waitForWrites(); });
    std::shared_ptr<KTLocalDataTreeItem> root = ZKTreeItem::create<KTLocalDataTreeItem>();
};

TEST_F(TwoProcessesTest, TheHostPrintsTheTimelineTheWidgetBuildsInProcess) {
    root->tasksList()->timer()->start();
    root->settings()->setAppAppearance(2);
    ASSERT_TRUE(KTExtentionsSyncManager::syncLocalDataStorageNow(root));
    // Lets the share's queue finish, so the file is complete before the other process opens it.
    scheduler.runPending();

    const HostRun run = printTimeline();
    ASSERT_EQ(run.status, 0) << run.output;
    nlohmann::json printed = nlohmann::json::parse(run.output);

    // Reads the same file again within this process, as the widget would, to get the timeline to
    // compare with.
    ProcessRole::set(ProcessRole::Kind::Widget);
    KTExtentionsSyncManager::resetForTesting();
    const auto timeline = timelineOf(Provider(ZKTreeItem::create<KTLocalDataTreeItem>()), scheduler);
    ASSERT_TRUE(timeline);
    nlohmann::json here = nlohmann::json::parse(Trellune_Widget::timelineJson(*timeline));

    // The first entry starts "now", which differs by the time between the two builds; the ends
    // are worked out from "now" too, so they agree to well within a millisecond.
    ASSERT_FALSE(printed["entries"].empty());
    EXPECT_NEAR(printed["entries"][0]["date"].get<double>(), here["entries"][0]["date"].get<double>(), 60);
    // Already compared with a wide tolerance, so it is taken out of both sides; the comparison of
    // the whole documents below is exact.
    printed["entries"][0].erase("date");
    here["entries"][0].erase("date");
    ASSERT_EQ(printed["entries"].size(), here["entries"].size());
    for (std::size_t i = 0; i < here["entries"].size(); ++i)
        for (const char* key : {"date", "endDate"}) {
            auto& mine = printed["entries"][i];
            auto& theirs = here["entries"][i];
            // Values that are not numbers, such as a null, stay in place for the exact comparison.
            // The key is looked up with contains first because operator[] on a missing key would
            // add a null to one side only, as for the date erased above.
            if (!mine.contains(key) || !mine[key].is_number() || !theirs[key].is_number()) continue;
            EXPECT_NEAR(mine[key].get<double>(), theirs[key].get<double>(), 0.01) << i << " " << key;
            mine.erase(key);
            theirs.erase(key);
        }
    EXPECT_EQ(printed, here);
    EXPECT_EQ(printed["entries"][0]["appearance"], 2) << "from the app group's suite";
    EXPECT_EQ(printed["entries"][0]["taskTitle"], "Write <b>the</b> report");
    EXPECT_EQ(printed["policy"], "atEnd");
}

TEST_F(TwoProcessesTest, EveryLoadSucceedsWhileTheAppKeepsRewriting) {
    // The file has to exist before the reader starts, or its first run could find nothing to load.
    ASSERT_TRUE(KTExtentionsSyncManager::syncLocalDataStorageNow(root));
    scheduler.runPending();
    std::atomic<bool> writing{true};
    std::vector<HostRun> runs;
    // The body runs before the flag is tested, so there is at least one run even if the writer
    // finishes first. Only this thread touches the runs until it is joined, so they need no lock.
    std::thread reader([&] {
        do
            runs.push_back(printTimeline());
        while (writing.load());
    });
    // Each round makes the tree larger and asks for a share in both ways, so the host's reads fall
    // among many rewrites of a changing file.
    for (int i = 0; i < 200; ++i) {
        root->tasksList()->addTaskWithTitle("Task " + std::to_string(i));
        KTExtentionsSyncManager::syncLocalDataStorage(root);
        KTExtentionsSyncManager::syncLocalDataStorageNow(root);
        scheduler.runPending();
    }
    // The flag must be cleared before the join, or the reader would never leave its loop.
    writing = false;
    reader.join();
    ASSERT_FALSE(runs.empty());
    for (const HostRun& run : runs) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(nlohmann::json::accept(run.output)) << run.output;
    }
}

} // namespace
