/*
 * Runs the sign-up window through valid and invalid addresses, the keyboard, the privacy link and
 * both looks. askAnd() starts a modal ask and lets a callback fill in and close the window, while
 * the fixture's sign-up function collects each name and address as "name|email" instead of sending
 * them. Tests then compare that list and the subscription's own state after the ask has returned.
 * Golden image tests build the window directly, with a fixed name and a steady text cursor so that
 * the drawings repeat exactly.
 */
#include "services/ui/SubscriptionWindowController.h"

#include "platform/desktop/Appearance.h"
#include "platform/foundation/UserDefaults.h"
#include "services/ZKOmbrelyn.h"
#include "tests/controls/CutText.h"
#include "tests/controls/GoldenImage.h"
#include "tests/services/ui/WhileModal.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/TemporaryFolder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class SubscriptionWindowTest : public ::testing::Test {
  protected:
    SubscriptionWindowTest() {
        ZKServicesSettings settings;
        settings.webSite = "https://www.ombrelyn.example";
        ZKOmbrelyn::setSettings(settings);
        // A text cursor that does not blink looks the same in every drawing.
        QApplication::setCursorFlashTime(0);
    }
    // The settings and the cursor's flash time belong to the whole process, so both are put back
    // for the tests that follow.
    ~SubscriptionWindowTest() override {
        ZKOmbrelyn::setSettings({});
        QApplication::setCursorFlashTime(flashTime);
    }

    // Asks (without the check) and acts on the window once it is up; the ask returns when it closed.
    bool askAnd(const std::function<void(SubscriptionWindowController&)>& act) {
        // The callback must leave the window closed or about to close, since the ask returns only
        // then.
        return actWhileModal<SubscriptionWindowController>(act, [this] { return subscription.askWithCheck(false); });
    }
    // A form with the same name on every machine.
    static QImage drawn(SubscriptionWindowController& window) {
        // The window can be without a name field, as this check allows for, so the same helper
        // draws both the form and the subscribed note.
        if (window.nameField()) window.nameField()->setText(QStringLiteral("Ada Lovelace"));
        return window.grab().toImage();
    }

    // Read while the members are set up, which happens before the constructor's body sets the
    // flash time to 0. Read any later, it would keep 0 and the destructor would restore nothing.
    const int flashTime = QApplication::cursorFlashTime();
    TemporaryHome home;
    FakeScheduler scheduler;
    UserDefaults defaults{home.path() + "/defaults.plist"};
    FakeUrlOpener opener;
    FakeReachabilityMonitor reachability;
    QtSubscriptionWindowPort port;
    std::vector<std::string> signUps;
    // Declared last because it points to defaults and port and its function writes to signUps; all
    // three must outlive it.
    ZKSubscription subscription{ZKSubscription::Environment{
        &defaults, &port, [this](const std::string& name, const std::string& email) { signUps.push_back(name + "|" + email); }}};
};

TEST_F(SubscriptionWindowTest, AValidAddressSignsUpOnceAndClosesTheWindow) {
    std::optional<bool> askWhileUp;
    EXPECT_TRUE(askAnd([&](SubscriptionWindowController& window) {
        // Asking again while the window is up must return false and open no second one.
        askWhileUp = subscription.askWithCheck(false);
        window.nameField()->setText("Ada");
        window.emailField()->setText("ada@example.org");
        QTest::mouseClick(window.subscribeButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(askWhileUp, false);
    EXPECT_EQ(signUps, std::vector<std::string>{"Ada|ada@example.org"});
    EXPECT_TRUE(subscription.alreadySubscribed());
    EXPECT_FALSE(subscription.needToOfferSubscription());
}

// Return in a field submits once, a moment later, and only from the address: typing the name and
// pressing Return must not send the form, and the window's default button must not send it twice.
TEST_F(SubscriptionWindowTest, ReturnInTheAddressSignsUpOnceAndReturnInTheNameSendsNothing) {
    EXPECT_TRUE(askAnd([&](SubscriptionWindowController& window) {
        window.activateWindow();
        // Keyboard focus needs an active window; without this wait the hasFocus() check below
        // could fail for reasons outside the form.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The address is valid before Return is pressed on the name, so an empty list means that
        // the key sent nothing and not that the form was refused.
        window.emailField()->setText("ada@example.org");
        window.nameField()->setFocus();
        window.nameField()->setText("Ada");
        QTest::keyClick(window.nameField(), Qt::Key_Return);
        EXPECT_TRUE(signUps.empty()) << "Return on the name sent the form";
        EXPECT_TRUE(window.nameField()->hasFocus());
        // The delayed submit finds the name still focused and leaves the form open.
        EXPECT_FALSE(QTest::qWaitFor([&] { return !signUps.empty(); }, 600));
        EXPECT_TRUE(window.isVisible());
        window.emailField()->setFocus();
        // The second Return comes before the delayed submit of the first has run, yet only one
        // sign-up may result. The callback ends with the window still open; that submit closes it
        // and lets the ask return.
        QTest::keyClick(window.emailField(), Qt::Key_Return);
        QTest::keyClick(window.emailField(), Qt::Key_Return);
    }));
    // The window has closed on the first sign-up; a submit still pending must find it gone.
    EXPECT_FALSE(QTest::qWaitFor([&] { return signUps.size() > 1; }, 1500));
    EXPECT_EQ(signUps, std::vector<std::string>{"Ada|ada@example.org"});
}

TEST_F(SubscriptionWindowTest, AnInvalidAddressShowsTheMessageOnceAndKeepsTheWindowOpen) {
    // 102400 letters and the 12 characters of "@example.org" make 102412, so the check also has to
    // cope with a very long input.
    const std::string longAddress = std::string(100 * 1024, 'a') + "@example.org";
    // The first address has no dot after the "@", the second ends in a ten-letter part, and the
    // third has a proper ending but is far too long.
    for (const std::string& address : {std::string("ada@example"), std::string("ada@example.toolongtld"), longAddress}) {
        // Cut to 30 characters so that a failure does not print the whole long address.
        SCOPED_TRACE(address.substr(0, 30));
        signUps.clear();
        // True although the user cancels: the result says that the window was shown, and the
        // sign-up list says whether anything was sent.
        EXPECT_TRUE(askAnd([&](SubscriptionWindowController& window) {
            window.emailField()->setText(QString::fromStdString(address));
            // Taken before the first click, as the message makes the window 25 higher. The second
            // click must leave it at that and not add another 25.
            const int height = window.height();
            QTest::mouseClick(window.subscribeButton(), Qt::LeftButton);
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(window.invalidEmailLabel()->isHidden());
            EXPECT_EQ(window.height(), height + 25);
            QTest::mouseClick(window.subscribeButton(), Qt::LeftButton);
            EXPECT_EQ(window.height(), height + 25);
            QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
        }));
        EXPECT_TRUE(signUps.empty());
        // Nothing was recorded, so the next address starts from the same state.
        EXPECT_FALSE(subscription.alreadySubscribed());
    }
}

TEST_F(SubscriptionWindowTest, ThePrivacyLinkOpensTheConfiguredPage) {
    EXPECT_TRUE(askAnd([&](SubscriptionWindowController& window) {
        auto labels = window.findChildren<QLabel*>();
        // Emits the link signal by hand with a javascript address. The page opened is still the
        // web site from the settings plus its privacy path, so the text carried by the link has no
        // say in what opens.
        for (QLabel* label : labels)
            if (label->textFormat() == Qt::RichText) emit label->linkActivated(QStringLiteral("javascript:alert(1)"));
        window.cancelButton()->click();
    }));
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://www.ombrelyn.example/privacy-policy.html"});
}

TEST_F(SubscriptionWindowTest, FormInvalidAddressAndSubscribedNoteLook) {
    // False as the second argument gives the form and true, further down, the note for someone
    // already subscribed.
    SubscriptionWindowController form(subscription, false);
    form.show();
    EXPECT_TRUE(matchesGolden(drawn(form), "subscription-form"));
    EXPECT_EQ(textsCutOff(form), std::vector<std::string>{});
    // Markup makes the address invalid and also shows, in the golden image, how such text appears
    // in the field.
    form.emailField()->setText(QStringLiteral("<b>not an address</b>"));
    form.subscribeBtn();
    EXPECT_TRUE(matchesGolden(drawn(form), "subscription-invalid-address"));
    EXPECT_EQ(textsCutOff(form), std::vector<std::string>{});
    SubscriptionWindowController note(subscription, true);
    note.show();
    EXPECT_TRUE(note.isSubscribedWindow());
    EXPECT_TRUE(matchesGolden(drawn(note), "subscription-subscribed-note"));
    EXPECT_EQ(textsCutOff(note), std::vector<std::string>{});
}

// The sign-up window stayed white with dark text in the dark look, also when the look changed while
// it was open.
TEST_F(SubscriptionWindowTest, TheFormTurnsDarkWhileOpen) {
    // Undoes the dark look on every way out of the test, the ASSERT below included, and only after
    // the form is destroyed.
    struct BackToLight {
        ~BackToLight() { Appearance::instance().setMode(Appearance::Mode::Light); }
    } backToLight;
    SubscriptionWindowController form(subscription, false);
    form.show();
    Appearance::instance().setMode(Appearance::Mode::Dark);
    QApplication::processEvents();
    // Lightness goes from 0 to 255, so the background must be below 100 and the texts above 140;
    // dark text on a dark back would fail here.
    EXPECT_LT(form.grab().toImage().pixelColor(4, 4).lightness(), 100) << "a dark back";
    const auto* title = form.findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_GT(title->palette().color(QPalette::WindowText).lightness(), 140);
    // An input field draws with the Text role while labels use WindowText, so each needs a check
    // of its own.
    EXPECT_GT(form.emailField()->palette().color(QPalette::Text).lightness(), 140);
}

} // namespace
