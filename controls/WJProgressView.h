#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QVariantAnimation;

// Progress as two rings on one circle: a background ring over the whole circle and a progress
// ring from twelve o'clock clockwise, moving to each new value in an eased animation. Widths,
// colours and the duration are taken up by the next setProgress().
class WJProgressView : public QWidget {
    Q_OBJECT

  public:
    explicit WJProgressView(QWidget* parent = nullptr);

    // Limits the value to 0..1 and shows it (a value that is not finite is ignored), moving there in
    // `duration()` seconds when animated.
    void setProgress(double value, bool animated = false);
    double progress() const { return progress_; }
    // The value of the last setProgress().
    double currentProgress() const { return currentProgress_; }
    // The fraction on screen now, part-way through an animation or at rest.
    double shownProgress() const;

    double progressLineWidth() const { return progressLineWidth_; }
    void setProgressLineWidth(double width) { progressLineWidth_ = width; }
    QColor progressLineColor() const { return progressLineColor_; }
    void setProgressLineColor(const QColor& color) { progressLineColor_ = color; }
    double backgroundLineWidth() const { return backgroundLineWidth_; }
    void setBackgroundLineWidth(double width) { backgroundLineWidth_ = width; }
    QColor backgroundLineColor() const { return backgroundLineColor_; }
    void setBackgroundLineColor(const QColor& color) { backgroundLineColor_ = color; }
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }

    // The running (or last) ring animation; tests set its time. Null before the first value.
    QVariantAnimation* fillAnimation() const { return animation_; }
    // The circle in widget coordinates as of the last setProgress(); empty before it.
    QRectF circleRect() const { return rings_.circle; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // What the rings took up at the last setProgress().
    struct Rings {
        QRectF circle;
        QColor backgroundColor;
        double backgroundWidth = 0;
        QColor progressColor;
        double progressWidth = 0;
        bool operator==(const Rings&) const = default;
    };

    double progress_ = 0;
    double currentProgress_ = 0;
    double progressLineWidth_ = 3;
    QColor progressLineColor_;
    double backgroundLineWidth_ = 6;
    QColor backgroundLineColor_;
    double duration_ = 0.4f;
    bool hasRings_ = false;
    Rings rings_;
    QVariantAnimation* animation_ = nullptr;
};
