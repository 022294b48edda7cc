#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>

// A flat image button that, while pressed, shows its image with every pixel of alpha 100 or
// more painted in `selectedColor`; softer pixels keep their colour.
class ZKButtonCell : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ZKButtonCell(QWidget* parent = nullptr);

    QColor selectedColor() const { return selectedColor_; }
    void setSelectedColor(const QColor& color);
    QImage image() const { return image_; }
    void setImage(const QImage& image);

    // The pressed form of an image, over every pixel of its bitmap whatever its pixel ratio.
    static QImage tintedImage(const QImage& image, const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor selectedColor_;
    QImage image_;
};
