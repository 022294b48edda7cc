#pragma once

#include "platform/foundation/Scheduler.h"

#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <memory>

class KTRoundedProgressView;
class KTTimerButton;
class QLabel;

// What the round button shows: state 0 no timer, 1 running, 2 any other timer state; style 0 work,
// 1 break; the interval's length and the seconds left, in whole seconds.
class KTTimerButtonDataSource {
  public:
    virtual ~KTTimerButtonDataSource() = default;
    virtual int timerState(KTTimerButton* button) = 0;
    virtual int timerStyle(KTTimerButton* button) = 0;
    virtual std::uint64_t timerMaxValue(KTTimerButton* button) = 0;
    virtual std::uint64_t timerCurrentValue(KTTimerButton* button) = 0;
};

// Told of clicks inside the ring.
class KTTimerButtonDelegate {
  public:
    virtual ~KTTimerButtonDelegate() = default;
    virtual void timerButtonDidPressed(KTTimerButton* button) = 0;
};

// The timer screen's round button: the time left as "mm:ss", an image of what a click does and a
// ring of the fraction left with a knob at its end. It refreshes itself from its data source every
// 0.5 s on the main Scheduler (the refresh ends with the button) and reports clicks inside the ring.
class KTTimerButton : public QWidget {
    Q_OBJECT

  public:
    // Builds the label, the image and the ring for this frame (the frame's geometry is set here).
    explicit KTTimerButton(const QRectF& frame, QWidget* parent = nullptr);
    ~KTTimerButton() override;

    KTTimerButtonDelegate* delegate() const { return delegate_; }
    void setDelegate(KTTimerButtonDelegate* delegate) { delegate_ = delegate; }
    KTTimerButtonDataSource* dataSource() const { return dataSource_; }
    // Stores the data source, then refreshes.
    void setDataSource(KTTimerButtonDataSource* dataSource);

    int state();
    int style();
    // Label, colours, image and ring from the data source.
    void updateContent();

    QLabel* label() const { return label_; }
    QLabel* imageView() const { return imageView_; }
    KTRoundedProgressView* progressView() const { return progressView_; }
    // The name of the image shown.
    const char* imageName() const { return imageName_; }

  protected:
    // A press inside the ring is a click; any press refreshes.
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void setImage(const char* name);

    KTTimerButtonDelegate* delegate_ = nullptr;
    KTTimerButtonDataSource* dataSource_ = nullptr;
    QLabel* label_;
    QLabel* imageView_;
    KTRoundedProgressView* progressView_;
    const char* imageName_ = "";
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    CancelHandle timer_;
};
