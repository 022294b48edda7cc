#pragma once

#include "sync/screens/ZKAuthorizationController.h"
#include "sync/screens/logic/GURegisterViewControllerLogic.h"

#include <QCheckBox>
#include <QTextBrowser>

// The sign-up screen: name, e-mail, the password twice, the terms (required) and news (optional)
// boxes, and two texts whose phrases link to the terms of use and the privacy policy.
class GURegisterViewController : public ZKAuthorizationController, public GURegisterScreenPort {
  public:
    static constexpr int kLeastTermsHeight = 20;

    GURegisterViewController();
    const char* className() const override { return "GURegisterViewController"; }
    ZKAuthorizationControllerLogic& logic() override { return logic_; }
    // Measures the two texts and fits their heights (the terms' at least kLeastTermsHeight).
    void viewDidAppear() override;

    void signUpButtonDidPressed() { logic_.signUpButtonDidPressed(); }
    QCheckBox* termsOfUseCheckBox() const { return terms_; }
    QCheckBox* subscriptionCheckBox() const { return subscription_; }
    QTextBrowser* termOfUseTextView() const { return termsText_; }
    QTextBrowser* privacyPolicyTextView() const { return privacyText_; }
    QAbstractButton* signUpButton() const { return signUpButton_; }

    // Puts `sentence` into the view; `phrase` inside it, when it holds it, links to `url` (set
    // through text formats, never as markup, so nothing in the texts is read as HTML).
    static void setLinkedText(QTextBrowser* view, const QString& sentence, const QString& phrase,
                              const QString& url, double fontSize, const QColor& color);
    // The height of a text view's text at its width; `least` when that is not more.
    static int measuredHeight(QTextBrowser* view, int least = 0);

    // GURegisterScreenPort
    bool isTermsOfUseAccepted() const override;
    bool isSubscriptionWanted() const override;

  protected:
    void buildView(QWidget* root) override;

  private:
    GURegisterViewControllerLogic logic_;
    QPointer<QCheckBox> terms_;
    QPointer<QCheckBox> subscription_;
    QPointer<QTextBrowser> termsText_;
    QPointer<QTextBrowser> privacyText_;
    QPointer<QAbstractButton> signUpButton_;
};
