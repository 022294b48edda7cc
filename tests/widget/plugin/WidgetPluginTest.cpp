#include "widget/plugin/WidgetPlugin.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ProcessRole.h"
#include "sync/share/KTExtentionsSyncManager.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "util/ZKDate.h"
#include "widget/view/Trellune_WidgetEntryView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QPluginLoader>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// The names the plug-in's dynamic symbol table defines, each the last field of a line of nm.
std::set<std::string> exportedSymbols() {
    std::set<std::string> names;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen("nm -D --defined-only '" TRELLUNE_WIDGET_PLUGIN "'", "r"), pclose);
    char line[1024];
    while (pipe && std::fgets(line, sizeof line, pipe.get())) {
        std::string text(line, std::strcspn(line, "\n"));
        names.insert(text.substr(text.find_last_of(' ') + 1));
    }
    return names;
}

TEST(WidgetPlugin, ExportsOnlyItsQtEntry) {
    EXPECT_EQ(exportedSymbols(),
              (std::set<std::string>{"qt_plugin_instance", "qt_plugin_query_metadata_v2"}));
}

// The test stands for the host: the app's role, its own virtual scheduler; the app has shared a tree.
TEST(WidgetPlugin, KeepsItsOwnGlobalsAndShowsTheSharedTree) {
    TemporaryHome home;
    FakeScheduler scheduler{Clock::now()};
    ProcessRole::set(ProcessRole::Kind::App);
    KTExtentionsSyncManager::resetForTesting();
    auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
    root->tasksList()->setSelectedTaskId(root->tasksList()->addTaskWithTitle("Write")->ID());
    ASSERT_TRUE(KTExtentionsSyncManager::syncLocalDataStorageNow(root));
    KTExtentionsSyncManager::waitForWrites();

    QPluginLoader loader(QStringLiteral(TRELLUNE_WIDGET_PLUGIN));
    auto* plugin = qobject_cast<WidgetPlugin*>(loader.instance());
    ASSERT_TRUE(plugin) << loader.errorString().toStdString();
    // The plug-in set up its widget role and its scheduler in its own copies.
    EXPECT_TRUE(ProcessRole::isMainDevice());
    EXPECT_EQ(&Scheduler::main(), &scheduler);

    // The answer comes through the plug-in's own scheduler, on the Qt event loop.
    std::optional<std::optional<Timeline>> answer;
    plugin->timeline([&](std::optional<Timeline> built) { answer = std::move(built); });
    for (QDeadlineTimer deadline(20'000); !answer && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(answer);
    const auto& timeline = *answer;
    ASSERT_TRUE(timeline);
    ASSERT_EQ(timeline->entries.size(), 1u);
    SimpleEntry entry = timeline->entries.front();
    EXPECT_EQ(entry.taskTitle, "Write");
    EXPECT_FALSE(entry.isActive);

    std::unique_ptr<QWidget> view(plugin->createEntryView(nullptr));
    EXPECT_EQ(view->size(), QSize(Trellune_WidgetEntryView::kSide, Trellune_WidgetEntryView::kSide));
    EXPECT_EQ(plugin->linkOfShownEntry(view.get()), "");
    entry.appearance = 1; // light, whatever the desktop
    plugin->showEntry(view.get(), entry);
    EXPECT_EQ(plugin->linkOfShownEntry(view.get()), "widget-deeplink://start-work");
    // Drawn with the colours built into the plug-in, as this process draws it.
    QImage expected(view->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    Trellune_WidgetEntryView::paintEntry(painter, entry, ZKDate::date(), false);
    painter.end();
    EXPECT_EQ(view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    view.reset();
    // As the host does: the plug-in's object ends before the plug-in's statics.
    EXPECT_TRUE(loader.unload());
    KTExtentionsSyncManager::resetForTesting();
}

} // namespace
