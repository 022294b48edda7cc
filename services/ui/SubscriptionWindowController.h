#pragma once

#include "services/ZKSubscription.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// The newsletter sign-up form (name, address, "Subscribe" and "No, Thanks"), or, for a user who
// signed up, the already-subscribed note with "OK". An address that does not pass the check shows
// a message under the field and keeps the window open.
class SubscriptionWindowController : public QDialog {
    Q_OBJECT

  public:
    SubscriptionWindowController(ZKSubscription& subscription, bool subscribedNote, QWidget* parent = nullptr);

    bool isSubscribedWindow() const { return subscribeButton_ == nullptr; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* emailField() const { return emailField_; }
    QPushButton* subscribeButton() const { return subscribeButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QLabel* invalidEmailLabel() const { return invalidEmailLabel_; }

    // Checks the address and signs up, or shows the invalid-address message.
    void subscribeBtn();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showInvalidEmailMsg();
    // The named colours of the current look; again on every change of look.
    void applyColors();

    ZKSubscription& subscription_;
    QLabel* titleField_;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* emailField_ = nullptr;
    QLabel* invalidEmailLabel_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* subscribeButton_ = nullptr;
    QPushButton* cancelButton_;
};

// Runs the sign-up window application-modally; the window of the last ask lives until the next.
class QtSubscriptionWindowPort : public ZKSubscriptionWindowPort {
  public:
    void runSubscriptionWindow(ZKSubscription& subscription, bool alreadySubscribed) override;
    void closeSubscriptionWindow() override;
    SubscriptionWindowController* window() const { return window_.get(); }

  private:
    std::unique_ptr<SubscriptionWindowController> window_;
};
