/*
 * Draws a rounded border over whatever children the box holds. A child widget as large as the box
 * paints it, reading colour, width and radius from its owner each time, so the setters just store
 * a value and ask that child to repaint.
 */
#include "screens/HVTagsBackView.h"

#include <QChildEvent>
#include <QPainter>

// The edge itself: a child kept above the others that lets every click through.
class HVTagsBackView::Edge : public QWidget {
  public:
    explicit Edge(HVTagsBackView* owner) : QWidget(owner), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (owner_->borderWidth_ <= 0 || !owner_->borderColor_.isValid()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path: with a width of 2 the rectangle moves in by 1, and the
        // whole line stays inside the widget.
        const double inset = owner_->borderWidth_ / 2;
        painter.setPen(QPen(owner_->borderColor_, owner_->borderWidth_));
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), owner_->cornerRadius_,
                                owner_->cornerRadius_);
    }

  private:
    HVTagsBackView* owner_;
};

HVTagsBackView::HVTagsBackView(QWidget* parent) : QWidget(parent) {
    edge_ = new Edge(this);
}

void HVTagsBackView::setBorderColor(const QColor& color) {
    borderColor_ = color;
    edge_->update();
}

void HVTagsBackView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    edge_->update();
}

void HVTagsBackView::setBorderWidth(double width) {
    borderWidth_ = width;
    edge_->update();
}

void HVTagsBackView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    edge_->setGeometry(rect());
    emit resized();
}

void HVTagsBackView::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // The edge's own arrival is reported while edge_ is still null, inside the constructor, hence
    // the null test.
    if (event->added() && edge_ && event->child() != edge_) edge_->raise();
}
