#pragma once

#include "controls/TetherpaneGeometry.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

class QScreen;

// A frameless, translucent window kept out of the taskbar that carries one content view inside
// a rounded outline with an arrow pointing at an anchor point. The anchor point is in the parent
// window's own y-up coordinates (origin at its bottom-left corner) or, without a parent window,
// in y-up desktop coordinates. Lengths are in points, y growing upward.
class Tetherpane : public QWidget {
    Q_OBJECT

  public:
    // Nothing without a view. The view is carried, not owned; the parent window is only watched.
    static std::unique_ptr<Tetherpane> create(QWidget* view, QPointF point, QWidget* parentWindow = nullptr,
                                              TetherpaneSide side = TetherpaneSideAutomatic,
                                              float distance = 0);
    ~Tetherpane() override;

    // Moves to a new anchor point on the side chosen at creation.
    void moveToPoint(QPointF point);
    // Draws the background again, as after an appearance change.
    void updateBackground();

    // The owner may change the point without moving the window; the next move uses it.
    QPointF point() const { return point_; }
    void setPoint(QPointF point) { point_ = point; }
    // The first screen whose frame holds the anchor point; the primary screen otherwise.
    QScreen* getScreenForPoint() const;

    QBrush windowBackgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);
    // A null image changes nothing.
    void setBackgroundImage(const QImage& image);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);

    float borderWidth() const { return geometry_.borderWidth(); }
    void setBorderWidth(float width) { apply(geometry_.setBorderWidth(width)); }
    float viewMargin() const { return geometry_.viewMargin(); }
    void setViewMargin(float margin) { apply(geometry_.setViewMargin(margin)); }
    float cornerRadius() const { return geometry_.cornerRadius(); }
    void setCornerRadius(float radius) { apply(geometry_.setCornerRadius(radius)); }
    float arrowBaseWidth() const { return geometry_.arrowBaseWidth(); }
    void setArrowBaseWidth(float width) { apply(geometry_.setArrowBaseWidth(width)); }
    float arrowHeight() const { return geometry_.arrowHeight(); }
    void setArrowHeight(float height) { apply(geometry_.setArrowHeight(height)); }
    bool hasArrow() const { return geometry_.hasArrow(); }
    void setHasArrow(bool hasArrow) { apply(geometry_.setHasArrow(hasArrow)); }
    bool drawsRoundCornerBesideArrow() const { return geometry_.drawsRoundCornerBesideArrow(); }
    void setDrawsRoundCornerBesideArrow(bool draws) {
        apply(geometry_.setDrawsRoundCornerBesideArrow(draws));
    }
    bool skipRoundingOnRightSide() const { return geometry_.skipRoundingOnRightSide(); }
    void setSkipRoundingOnRightSide(bool skip) { apply(geometry_.setSkipRoundingOnRightSide(skip)); }
    bool skipRoundingOnLeftSide() const { return geometry_.skipRoundingOnLeftSide(); }
    void setSkipRoundingOnLeftSide(bool skip) { apply(geometry_.setSkipRoundingOnLeftSide(skip)); }
    bool drawHeaderFooter() const { return geometry_.drawHeaderFooter(); }
    void setDrawHeaderFooter(bool draw) { apply(geometry_.setDrawHeaderFooter(draw)); }

    TetherpaneSide side() const { return geometry_.side(); }
    const TetherpaneGeometry& geometryModel() const { return geometry_; }
    // What the window shows behind its view: outline, bands and border.
    const QImage& backgroundImage() const { return backgroundImage_; }

    // Closing is the parent window's business when there is one.
    void performClose();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Tetherpane(QWidget* view, QPointF point, QWidget* parentWindow, TetherpaneSide side, float distance);

    void apply(TetherpaneGeometry::Change change);
    void redisplay();
    void updateFrame();
    QPointF anchorOnScreen() const;
    QImage drawBackground() const;

    TetherpaneGeometry geometry_;
    QPointer<QWidget> view_;
    QPointer<QWidget> parentWindow_;
    QPointF point_;
    QBrush background_;
    QColor borderColor_;
    QImage backgroundImage_;
    bool resizing_ = false;
};
