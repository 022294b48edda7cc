#pragma once

#include "platform/foundation/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QAbstractButton;
class QLabel;
class QWidget;

// The help of a "?" button: its text, plain, in a popover on the button's right, shown once the
// pointer has rested on the enabled button for 0.8 s (or by `show`), and closed by the next click
// anywhere.
class HelpPopover : public QObject {
  public:
    static constexpr double kDelay = 0.8;

    HelpPopover(QAbstractButton& button, QString text, Scheduler& scheduler);
    ~HelpPopover() override;

    void show();
    // The open popover, else null.
    QWidget* popover() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static void applyColors(QWidget& popover);

    QAbstractButton& button_;
    QString text_;
    Scheduler& scheduler_;
    CancelHandle pending_;
    QPointer<QLabel> popover_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
