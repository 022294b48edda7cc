#pragma once

#include "widget/view/Trellune_WidgetEntryView.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>

// The desktop widget's window: frameless, 170 × 170, below other windows and out of the taskbar.
// A press and move drags it; a click without a drag opens the link of the entry shown.
class WidgetWindow : public QWidget {
    Q_OBJECT
  public:
    using LinkOpener = std::function<void(const std::string& link)>;

    explicit WidgetWindow(LinkOpener opener);
    Trellune_WidgetEntryView& view() { return view_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    Trellune_WidgetEntryView view_;
    LinkOpener opener_;
    QPoint pressGlobal_;
    QPoint pressWindow_;
    bool pressed_ = false;
    bool dragging_ = false;
};

// Opens a widget link in the app: through the running instance's socket, or by starting
// `trellune-pro <link>` (found beside this program, else on the PATH) when none answers.
void openLinkInApp(const std::string& link);
