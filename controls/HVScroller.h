#pragma once

#include <QColor>
#include <QScrollBar>
#include <optional>

// A thin vertical scroller: an 8 pt flat track with a 4 pt rounded knob down its middle.
class HVScroller : public QScrollBar {
    Q_OBJECT

  public:
    explicit HVScroller(QWidget* parent = nullptr);

    // The knob's width and the scroller's, for every size and style.
    static double scrollWidth() { return 4; }
    static double scrollerWidth() { return 8; }

    // Taken at the next redraw. Until one is set, each is its named colour in the current look.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }
    QColor knobColor() const;
    void setKnobColor(const QColor& color) { knobColor_ = color; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<QColor> backgroundColor_;
    std::optional<QColor> knobColor_;
};
