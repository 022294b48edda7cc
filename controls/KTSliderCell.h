#pragma once

#include <QImage>
#include <QRectF>
#include <QSlider>

// A slider whose knob is an image, centred on the knob's place (larger images overhang it).
// Without an image it is a plain slider.
class KTSliderCell : public QSlider {
    Q_OBJECT

  public:
    explicit KTSliderCell(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    QImage knobImage() const { return knobImage_; }
    void setKnobImage(const QImage& image);
    // Where the knob image was drawn last.
    QRectF currentKnobRect() const { return currentKnobRect_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage knobImage_;
    QRectF currentKnobRect_;
};
