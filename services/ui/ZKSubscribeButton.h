#pragma once

#include <QAbstractButton>

class ZKSubscribeButtonDelegate {
  public:
    virtual ~ZKSubscribeButtonDelegate() = default;
    virtual void subscribeButtonMouseDownEvent() = 0;
};

// The news window's bottom bar: "Subscribe to News & Offers" centred, its envelope on the left of
// the title, drawn pressed while the mouse is down.
class ZKSubscribeButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ZKSubscribeButton(QWidget* parent = nullptr);

    void setDelegate(ZKSubscribeButtonDelegate* delegate) { delegate_ = delegate; }
    // "  Subscribe to News & Offers", the pressed title colour when selected.
    static QString subscribeTitle();
    static QColor titleColor(bool selected);
    // "subscribe_1" while pressed, else "subscribe_white".
    const char* iconName() const { return isDown() ? "subscribe_1" : "subscribe_white"; }
    QRectF iconRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    ZKSubscribeButtonDelegate* delegate_ = nullptr;
};
