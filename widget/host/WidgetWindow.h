#pragma once

#include "widget/plugin/WidgetPlugin.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>

// The desktop widget's window: frameless, 170 × 170, below other windows and out of the taskbar.
// It shows the plug-in's view of entries. A press and move drags it; a click without a drag opens
// the link of the entry shown.
class WidgetWindow : public QWidget {
    Q_OBJECT
  public:
    using LinkOpener = std::function<void(const std::string& link)>;

    // The plug-in outlives the window.
    WidgetWindow(WidgetPlugin& plugin, LinkOpener opener);
    void showEntry(const SimpleEntry& entry) { plugin_.showEntry(view_, entry); }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    WidgetPlugin& plugin_;
    QWidget* view_;
    LinkOpener opener_;
    QPoint pressGlobal_;
    QPoint pressWindow_;
    bool pressed_ = false;
    bool dragging_ = false;
};

// Opens a widget link in the app: through the running instance's socket, or by starting
// `trellune-pro <link>` (found beside this program, else on the PATH) when none answers.
void openLinkInApp(const std::string& link);
