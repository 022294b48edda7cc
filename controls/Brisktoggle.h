#pragma once

#include "controls/BrisktoggleCell.h"

#include <QAbstractButton>

// A two-position switch: a rounded track with a white thumb over the right half when on and the
// left half when off, both labels written across it. A click toggles it and emits `clicked`; a
// drag leaves it in the state under the thumb (emitting `clicked` when that changes it); the arrow
// keys move it on key release without emitting anything, and beep at either end.
class Brisktoggle : public QAbstractButton {
    Q_OBJECT

  public:
    explicit Brisktoggle(QWidget* parent = nullptr);

    BrisktoggleCell& cell() { return cell_; }
    const BrisktoggleCell& cell() const { return cell_; }

    // 0 off, 1 on, -1 mixed (only while mixed is allowed). Setting it sends no action.
    int state() const { return cell_.state(); }
    void setState(int state);
    bool allowsMixedState() const { return cell_.allowsMixedState(); }
    void setAllowsMixedState(bool allows);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void nextCheckState() override;

  private:
    QPointF trackingPoint(const QMouseEvent* event) const;
    // Right or Left Arrow released: one step that way, or a beep at the end.
    void stepWithArrow(bool right);

    BrisktoggleCell cell_;
};
