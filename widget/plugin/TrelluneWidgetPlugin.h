#pragma once

#include "platform/desktop/QtScheduler.h"
#include "widget/plugin/WidgetPlugin.h"

#include <QObject>

// The widget plug-in's one object, made by the host through QPluginLoader. Making it sets up the
// plug-in's side of the process: the widget role, the stored classes, its own scheduler on the
// host's event loop (create it on the main thread, after the application object) and the share's
// start-up check.
class TrelluneWidgetPlugin : public QObject, public WidgetPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TrelluneWidgetPlugin_iid)
    Q_INTERFACES(WidgetPlugin)

  public:
    TrelluneWidgetPlugin();
    ~TrelluneWidgetPlugin() override;

    SimpleEntry placeholder() const override;
    void timeline(Provider::TimelineCompletion completion) override;
    QWidget* createEntryView(QWidget* parent) override;
    void showEntry(QWidget* view, const SimpleEntry& entry) override;
    std::string linkOfShownEntry(const QWidget* view) const override;

  private:
    QtScheduler scheduler_;
    Provider provider_;
};
