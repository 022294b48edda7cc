#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// Draws its image scaled to its bounds or, without an image, fills them with its colour.
class BackgroundView : public QWidget {
    Q_OBJECT

  public:
    explicit BackgroundView(QWidget* parent = nullptr) : QWidget(parent) {}

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
    QColor color_;
};
