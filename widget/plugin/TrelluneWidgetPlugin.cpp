/*
 * Sets the process up for the widget in a fixed order (role, stored classes, model, scheduler,
 * share), then passes timeline requests to the provider and entries to the view.
 */
#include "widget/plugin/TrelluneWidgetPlugin.h"

#include "platform/foundation/ProcessRole.h"
#include "sync/share/KTExtentionsSyncManager.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/StoredClasses.h"
#include "widget/view/Trellune_WidgetEntryView.h"

namespace {

// The role comes first: it decides which defaults file the model reads.
std::shared_ptr<KTLocalDataTreeItem> widgetRoot() {
    ProcessRole::set(ProcessRole::Kind::Widget);
    registerStoredClasses();
    return ZKTreeItem::create<KTLocalDataTreeItem>();
}

} // namespace

// widgetRoot() runs in the initialiser list, so the model exists before the body installs the
// scheduler; scheduler_ is declared ahead of provider_ and is therefore already built.
TrelluneWidgetPlugin::TrelluneWidgetPlugin() : provider_(widgetRoot()) {
    Scheduler::setMain(&scheduler_);
    KTExtentionsSyncManager::load();
}

TrelluneWidgetPlugin::~TrelluneWidgetPlugin() {
    // A first save still on the share's writer answers through this scheduler.
    KTExtentionsSyncManager::waitForWrites();
    // Members are destroyed after this body, so the main scheduler is unset while scheduler_ still
    // exists.
    Scheduler::setMain(nullptr);
}

SimpleEntry TrelluneWidgetPlugin::placeholder() const {
    return provider_.placeholder();
}

void TrelluneWidgetPlugin::timeline(Provider::TimelineCompletion completion) {
    provider_.getTimeline(std::move(completion));
}

QWidget* TrelluneWidgetPlugin::createEntryView(QWidget* parent) {
    return new Trellune_WidgetEntryView(parent);
}

void TrelluneWidgetPlugin::showEntry(QWidget* view, const SimpleEntry& entry) {
    // The cast gives null for a null view or another class, and the entry is then dropped.
    if (auto* entryView = qobject_cast<Trellune_WidgetEntryView*>(view)) entryView->setEntry(entry);
}

std::string TrelluneWidgetPlugin::linkOfShownEntry(const QWidget* view) const {
    const auto* entryView = qobject_cast<const Trellune_WidgetEntryView*>(view);
    return entryView ? entryView->link() : std::string();
}
