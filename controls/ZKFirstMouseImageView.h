#pragma once

#include <QLabel>

// An image view that takes the first click on its window: the click that activates an inactive
// window is the view's click as well, not only the window's activation.
class ZKFirstMouseImageView : public QLabel {
    Q_OBJECT

  public:
    explicit ZKFirstMouseImageView(QWidget* parent = nullptr);

    static constexpr bool acceptsFirstMouse() { return true; }

  signals:
    // A left press on the view, whether or not its window was active.
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};
