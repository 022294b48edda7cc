// trellune-widget: the desktop widget host. It shows the widget's timeline in a small window of its
// own, plays it entry by entry, builds a new one when the app asks (a D-Bus signal) or the timeline
// runs out, and sends a click's link to the app.
//   trellune-widget [--trace]     the window; --trace prints every entry shown, one JSON line each
//   trellune-widget --list        the widget's description, without loading anything
//   trellune-widget --print-timeline   one timeline of the shared data, then exit (1: unusable data)
//   trellune-widget --version

#include "platform/desktop/DBusWidgetCenter.h"
#include "platform/desktop/QtScheduler.h"
#include "platform/foundation/ProcessRole.h"
#include "sync/share/KTExtentionsSyncManager.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/StoredClasses.h"
#include "widget/TimelinePlayer.h"
#include "widget/Trellune_Widget.h"
#include "widget/host/WidgetWindow.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

std::shared_ptr<KTLocalDataTreeItem> newRoot() {
    return ZKTreeItem::create<KTLocalDataTreeItem>();
}

} // namespace

int main(int argc, char** argv) {
    ProcessRole::set(ProcessRole::Kind::Widget);
    registerStoredClasses();
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("trellune-widget %s\n", TRELLUNE_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--list") == 0) {
            std::printf("%s\n", Trellune_Widget().metadataJson().c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "--print-timeline") == 0) {
            KTExtentionsSyncManager::load();
            const auto timeline = Provider(newRoot()).getTimeline();
            if (!timeline) {
                std::fprintf(stderr, "trellune-widget: the shared data cannot be read\n");
                return 1;
            }
            std::printf("%s\n", Trellune_Widget::timelineJson(*timeline).c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "--trace") == 0)
            trace = true;
        else
            std::fprintf(stderr, "trellune-widget: ignoring the argument \"%s\"\n", argv[i]);
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trellune-widget"));
    QtScheduler scheduler;
    Scheduler::setMain(&scheduler);
    KTExtentionsSyncManager::load();

    const Provider provider(newRoot());
    WidgetWindow window(openLinkInApp);
    window.view().setEntry(provider.placeholder());
    TimelinePlayer player(
        [&provider] {
            auto timeline = provider.getTimeline();
            if (!timeline)
                std::fprintf(
                    stderr,
                    "trellune-widget: the shared data cannot be read; the widget keeps its timeline\n");
            return timeline;
        },
        [&window, trace](const SimpleEntry& entry) {
            window.view().setEntry(entry);
            if (trace) {
                std::printf("%s\n", Trellune_Widget::entryJson(entry).c_str());
                std::fflush(stdout);
            }
        });
    DBusWidgetReloads reloads([&player] { player.reload(); });
    player.reload();
    window.show();
    const int result = QApplication::exec();
    Scheduler::setMain(nullptr);
    return result;
}
