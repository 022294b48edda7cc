#pragma once

#include "widget/SimpleEntry.h"

#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>

class QPainter;

// The widget's face for one timeline entry, 170 × 170: the selected task's title, a ring holding
// the time and the symbol of what a click does, and today's count against the target. The entry's
// appearance forces the light (1) or dark (2) scheme; anything else follows the desktop. While the
// entry runs, the time counts down to its end by itself, repainted every second.
class Trellune_WidgetEntryView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSide = 170;

    explicit Trellune_WidgetEntryView(QWidget* parent = nullptr);

    void setEntry(const SimpleEntry& entry);
    const std::optional<SimpleEntry>& entry() const { return entry_; }
    // The link a click opens: the entry state's own (WidgetLinks).
    std::string link() const;

    // Draws the entry as it is at `now` over (0, 0, 170, 170); `desktopDark` is the desktop's look.
    static void paintEntry(QPainter& painter, const SimpleEntry& entry, double now, bool desktopDark);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Repaints when the shown whole second changes; only while the entry runs.
    void scheduleTick();

    std::optional<SimpleEntry> entry_;
    QTimer tick_;
};
