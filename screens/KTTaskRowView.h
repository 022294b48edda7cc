#pragma once

#include <QColor>

class QPainter;
class QRect;

// The row under a task or header cell: its back colour, and the selection over it, in the
// selection colour while the window is active, else the secondary one.
class KTTaskRowView {
  public:
    KTTaskRowView();

    QColor backgroundColor() const { return backgroundColor_; }
    QColor selectedColor() const { return selectedColor_; }
    QColor secondarySelectedColor() const { return secondarySelectedColor_; }
    // Takes the named colours again (after an appearance change).
    void updateColors();

    void paint(QPainter& painter, const QRect& rect, bool selected, bool windowActive) const;

  private:
    QColor backgroundColor_;
    QColor selectedColor_;
    QColor secondarySelectedColor_;
};
