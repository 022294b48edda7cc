#pragma once

#include "controls/ZKColorView.h"

#include <QColor>
#include <cstddef>

class ZKColorCircleViewDelegate;

// One coloured disc with a selection ring, a segment of ZKColorSegmentControl. The ring is
// drawn by `borderType`: 0 a filled ring (wide while selected and enabled, 1 point otherwise),
// 1 a 1-point stroked ring only while selected and enabled, any other value none. Disabled
// circles (QWidget's enabled state) ignore clicks.
class ZKColorCircleView : public ZKColorView {
    Q_OBJECT

  public:
    explicit ZKColorCircleView(QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    int borderType() const { return borderType_; }
    void setBorderType(int type);
    QColor color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color) { borderColor_ = color; }
    double borderCircelWidth() const { return borderCircelWidth_; }
    void setBorderCircelWidth(double width) { borderCircelWidth_ = width; }
    std::size_t index() const { return index_; }
    void setIndex(std::size_t index) { index_ = index; }
    ZKColorCircleViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKColorCircleViewDelegate* delegate) { delegate_ = delegate; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    bool selected_ = false;
    int borderType_ = 0;
    QColor color_;
    QColor borderColor_ = Qt::transparent;
    double borderCircelWidth_ = 0;
    std::size_t index_ = 0;
    ZKColorCircleViewDelegate* delegate_ = nullptr;
};
