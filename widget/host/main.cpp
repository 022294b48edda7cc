// trellune-widget: the desktop widget host. It loads the widget plug-in, shows its timeline in a
// small window of its own, plays it entry by entry, builds a new one when the app asks (a D-Bus
// signal) or the timeline runs out, and sends a click's link to the app.
//   trellune-widget [--trace]     the window; --trace prints every entry shown, one JSON line each
//   trellune-widget --list        the widget's description, without loading anything
//   trellune-widget --print-timeline   one timeline of the shared data, then exit (1: unusable data)
//   trellune-widget --version

#include "platform/desktop/DBusWidgetCenter.h"
#include "platform/desktop/QtScheduler.h"
#include "platform/foundation/ProcessRole.h"
#include "util/FreedHeapBound.h"
#include "widget/TimelinePlayer.h"
#include "widget/Trellune_Widget.h"
#include "widget/host/WidgetWindow.h"
#include "widget/plugin/WidgetPlugin.h"

#include <QApplication>
#include <QFileInfo>
#include <QPluginLoader>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// Loads the widget plug-in beside this program (the build tree), else where the install put it,
// and unloads it when it goes: the plug-in's object must end before the plug-in's own statics,
// which the exit handlers would otherwise destroy first. Outlives every view the plug-in made.
class PluginLoading {
  public:
    PluginLoading() = default;
    PluginLoading(const PluginLoading&) = delete;
    PluginLoading& operator=(const PluginLoading&) = delete;
    ~PluginLoading() {
        if (loader_.isLoaded()) loader_.unload();
    }

    // Null, with the reason on stderr, when neither loads. Needs the application object.
    WidgetPlugin* load() {
        const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        QString failure = QStringLiteral("it is not installed");
        for (const char* path : {TRELLUNE_WIDGET_PLUGIN_NAME, TRELLUNE_WIDGET_PLUGIN_FROM_BIN}) {
            const QString file = folder + QString::fromUtf8(path);
            if (!QFileInfo::exists(file)) continue;
            loader_.setFileName(file);
            if (auto* plugin = qobject_cast<WidgetPlugin*>(loader_.instance())) return plugin;
            failure = loader_.isLoaded() ? file + QStringLiteral(" is not the widget plug-in")
                                         : loader_.errorString();
            if (loader_.isLoaded()) loader_.unload();
        }
        std::fprintf(stderr, "trellune-widget: cannot load the widget plug-in: %s\n", qPrintable(failure));
        return nullptr;
    }

  private:
    QPluginLoader loader_;
};

int printTimeline(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    PluginLoading loading;
    WidgetPlugin* plugin = loading.load();
    if (!plugin) return 1;
    std::optional<int> result;
    plugin->timeline([&result](std::optional<Timeline> timeline) {
        if (timeline)
            std::printf("%s\n", Trellune_Widget::timelineJson(*timeline).c_str());
        else
            std::fprintf(stderr, "trellune-widget: the shared data cannot be read\n");
        result = timeline ? 0 : 1;
        QCoreApplication::quit();
    });
    // An answer given at once leaves no loop to end.
    if (!result) QCoreApplication::exec();
    return result.value_or(1);
}

} // namespace

int main(int argc, char** argv) {
    // The widget holds the data tree too: its loads must not leave their freed heap resident.
    boundFreedHeap();
    ProcessRole::set(ProcessRole::Kind::Widget);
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
        if (std::strcmp(argv[i], "--print-timeline") == 0) return printTimeline(argc, argv);
        if (std::strcmp(argv[i], "--trace") == 0)
            trace = true;
        else
            std::fprintf(stderr, "trellune-widget: ignoring the argument \"%s\"\n", argv[i]);
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trellune-widget"));
    QtScheduler scheduler;
    Scheduler::setMain(&scheduler);
    PluginLoading loading;
    WidgetPlugin* plugin = loading.load();
    if (!plugin) return 1;

    WidgetWindow window(*plugin, openLinkInApp);
    window.showEntry(plugin->placeholder());
    TimelinePlayer player(
        [plugin](std::function<void(std::optional<Timeline>)> answer) {
            plugin->timeline([answer = std::move(answer)](std::optional<Timeline> timeline) {
                if (!timeline)
                    std::fprintf(
                        stderr,
                        "trellune-widget: the shared data cannot be read; the widget keeps its timeline\n");
                answer(std::move(timeline));
            });
        },
        [&window, trace](const SimpleEntry& entry) {
            window.showEntry(entry);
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
