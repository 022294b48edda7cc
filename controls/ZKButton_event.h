#pragma once

#include <QPointer>
#include <QPushButton>
#include <memory>

class QMouseEvent;
class ZKButton_eventDelegate;

// A push button that, after its normal click handling, hands the press that started it to its
// delegate (to open a menu at the click), when the press lay strictly inside the button.
class ZKButton_event : public QPushButton {
    Q_OBJECT

  public:
    explicit ZKButton_event(QWidget* parent = nullptr);
    ~ZKButton_event() override;

    ZKButton_eventDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKButton_eventDelegate* delegate) { delegate_ = delegate; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    ZKButton_eventDelegate* delegate_ = nullptr;
    std::unique_ptr<QMouseEvent> mouseDown_;
};
