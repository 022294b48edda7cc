#pragma once

#include <QColor>
#include <QWidget>

// The bordered box of the filter panel's tag part. Its rounded edge is drawn above its children,
// as a layer's border is.
class HVTagsBackView : public QWidget {
    Q_OBJECT

  public:
    explicit HVTagsBackView(QWidget* parent = nullptr);

    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);

  signals:
    void resized();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

  private:
    class Edge;

    QColor borderColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Edge* edge_ = nullptr;
};
