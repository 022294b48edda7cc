#pragma once

#include <QColor>
#include <QWidget>

// The drawn back of a ZKFlatButton: a rounded rectangle filled with `color` and edged in
// `borderColor` (or in `color` when there is none). Clicks pass through to the button.
class ZKFlatButtonBackView : public QWidget {
    Q_OBJECT

  public:
    explicit ZKFlatButtonBackView(QWidget* parent = nullptr);

    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool highlighted_ = false;
    QColor color_;
    QColor borderColor_;
};
