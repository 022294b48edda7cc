#pragma once

#include "widget/Provider.h"

#include <QtPlugin>
#include <optional>
#include <string>

class QWidget;

// What trellune-widget asks of the widget plug-in. The plug-in holds the widget's own model, share
// and provider; only Qt objects and the plain entry structs cross between the two.
class WidgetPlugin {
  public:
    virtual ~WidgetPlugin() = default;

    // The sample entry shown before the first timeline.
    virtual SimpleEntry placeholder() const = 0;
    // The shared data's timeline, to `completion` once on the main thread, later (the data is read
    // off it); none when the data cannot be used (the host keeps its own).
    virtual void timeline(Provider::TimelineCompletion completion) = 0;
    // A new view of entries, 170 × 170, owned by `parent`.
    virtual QWidget* createEntryView(QWidget* parent) = 0;
    // For a view made by createEntryView.
    virtual void showEntry(QWidget* view, const SimpleEntry& entry) = 0;
    // The link a click on the view opens for the entry it shows; empty before the first entry.
    virtual std::string linkOfShownEntry(const QWidget* view) const = 0;
};

#define TrelluneWidgetPlugin_iid "org.trellune.WidgetPlugin/2"
Q_DECLARE_INTERFACE(WidgetPlugin, TrelluneWidgetPlugin_iid)
