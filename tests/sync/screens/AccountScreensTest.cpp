/*
 * Checks how the login, sign-up, change-password and restore screens behave under real key presses
 * and clicks. Each test brings a screen up through the fixture's shown(), drives its fields and
 * buttons, and compares what reached the host: requests in host.session, pushes and pops in
 * host.moves, messages in alerts. A login stays unanswered until the test calls
 * host.session.finish, which lets a test look at the busy screen in between. Much of the rest
 * guards the typed password: where it may be copied, and when it must be gone.
 */
#include "controls/ZKSecureTextField.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/screens/GUChangePasswordViewController.h"
#include "sync/screens/GUForgotPassword.h"
#include "sync/screens/GULoginViewController.h"
#include "sync/screens/GURegisterViewController.h"
#include "sync/screens/ZKAuthorizationSpinner.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/sync/screens/AccountScreensFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace {

// Records the addresses QDesktopServices is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

  public:
    // The slot is found by its name at run time, so open must stay a slot of a Q_OBJECT class.
    // Only https addresses come here.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The handler holds for the whole process, so it is taken back for the tests that follow.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

  public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

// Fills the clipboard with a known text, selects the typed password and tries the copy and cut
// keys. The password must not arrive there, and the field must still hold all of it, since a cut
// that worked would have emptied it.
TEST_F(AccountScreens, TheLoginPasswordNeverReachesTheClipboardOrTheSelection) {
    auto screen = shown(std::make_unique<GULoginViewController>());
    QLineEdit* password = screen->field(GUField::Password);
    ASSERT_TRUE(qobject_cast<ZKSecureTextField*>(password));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(password->dragEnabled());
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    // Some platforms keep a second clipboard that takes text as soon as it is selected, so Ctrl+A
    // alone could leak the password there.
    if (clipboard->supportsSelection()) clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
    password->setFocus();
    QTest::keyClicks(password, kPassword);
    QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(password, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(password, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(password, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(password->text(), kPassword);
    EXPECT_NE(clipboard->text(), kPassword);
    if (clipboard->supportsSelection()) {
        EXPECT_NE(clipboard->text(QClipboard::Selection), kPassword);
    }
}

TEST_F(AccountScreens, EveryPasswordFieldIsASecureFieldOnItsBack) {
    TemporaryFolder folder;
    UserDefaults defaults(folder.path() + "/defaults.plist");
    auto login = shown(std::make_unique<GULoginViewController>());
    auto signUp = shown(std::make_unique<GURegisterViewController>());
    auto change = shown(std::make_unique<GUChangePasswordViewController>(defaults, "help@maker.example"));
    const std::vector<std::pair<ZKAuthorizationController*, std::vector<GUField>>> screens{
        {login.get(), {GUField::Password}},
        {signUp.get(), {GUField::Password, GUField::Confirm}},
        {change.get(),
         {GUField::OldPassword, GUField::Password, GUField::Confirm, GUField::DeletionPassword}},
    };
    for (const auto& [screen, secret] : screens) {
        SCOPED_TRACE(screen->className());
        for (GUField which : secret) {
            auto* edit = qobject_cast<ZKSecureTextField*>(screen->field(which));
            ASSERT_TRUE(edit) << fieldName(which);
            // inherits compares the class name as text and follows base classes, so a renamed back
            // view fails here and not at compile time.
            EXPECT_TRUE(edit->parentWidget()->inherits("ZKSecureTextFieldBackView"));
        }
    }
    // The counter-check: a plain field must not pass as a secure one, or the loop above would
    // prove little.
    EXPECT_FALSE(qobject_cast<ZKSecureTextField*>(login->field(GUField::Email)));
}

// Goes through three ways a screen can leave: its view is hidden, it is told that it will
// disappear, and it is destroyed. The password is typed anew before each, so that every step has
// something to empty.
TEST_F(AccountScreens, HidingOrClosingAScreenEmptiesItsPasswordsWithoutUndo) {
    auto screen = shown(std::make_unique<GULoginViewController>());
    QLineEdit* password = screen->field(GUField::Password);
    password->setFocus();
    QTest::keyClicks(password, kPassword);
    QTest::keyClicks(screen->field(GUField::Email), "a@b.cd");
    screen->view()->hide();
    EXPECT_EQ(password->text(), QString());
    // An empty text is not enough, as a line edit may keep the typed characters in its undo
    // history.
    password->undo();
    EXPECT_EQ(password->text(), QString());
    // Only the password is dropped; the email is still there when the user comes back.
    EXPECT_EQ(screen->field(GUField::Email)->text(), "a@b.cd");

    screen->view()->show();
    QTest::keyClicks(password, kPassword);
    // Called while the view is still visible, so the hide checked above cannot be what empties the
    // field.
    screen->viewWillDisappear(true);
    EXPECT_EQ(fieldsHoldingThePassword(), 0);
    QTest::keyClicks(password, kPassword);
    // The password pointer dangles from here on, so the check counts the living fields and does
    // not read this one.
    screen.reset();
    EXPECT_EQ(fieldsHoldingThePassword(), 0);
}

TEST_F(AccountScreens, ReturnAndTabAreTheLogicsAndShiftTabIsQts) {
    auto screen = shown(std::make_unique<GULoginViewController>());
    QLineEdit* email = screen->field(GUField::Email);
    QLineEdit* password = screen->field(GUField::Password);
    // The test has set no focus itself; the screen has put it on Email by the time shown()
    // returns.
    ASSERT_TRUE(email->hasFocus());
    QTest::keyClicks(email, "a@b.cd");
    QTest::keyClick(email, Qt::Key_Tab);
    EXPECT_TRUE(password->hasFocus());
    QTest::keyClick(password, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_FALSE(password->hasFocus());
    // Back to Email, so that Return is tried from the same place as Tab was.
    email->setFocus();
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_TRUE(password->hasFocus());
    QTest::keyClicks(password, kPassword);
    // The keypad's Enter submits as well. The Return and the click after it come while that login
    // is still unanswered.
    QTest::keyClick(password, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(password, Qt::Key_Return);
    QTest::mouseClick(screen->loginButton(), Qt::LeftButton);
    EXPECT_EQ(host.session.take(), "login a@b.cd " + kPassword.toStdString());
    EXPECT_FALSE(screen->loginButton()->isEnabled());
    ZKAuthorizationSpinner* spinner = screen->spinner();
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->size(), QSize(50, 50));
    // In a view of 400 by 520 the centre is (199, 259), as QRect rounds down. A 50 by 50 spinner
    // has that centre when its corner is at (175, 235).
    EXPECT_EQ(spinner->geometry().center(), screen->view()->rect().center());
    const int phase = spinner->phase();
    // The spinner turns on the fake scheduler, so its phase changes when the test advances the
    // time, without waiting.
    scheduler.advance(ZKAuthorizationSpinner::kStepSeconds);
    EXPECT_NE(spinner->phase(), phase);
    host.session.finish(true);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_TRUE(screen->loginButton()->isEnabled());
    EXPECT_EQ(host.moves, std::vector<std::string>{"pop"});
}

// Sign-up and restore take only Return; Tab goes on along the fields as typing a form expects.
TEST_F(AccountScreens, TabWalksTheSignUpFieldsAndLeavesTheRestoreFieldWithoutARequest) {
    auto signUp = shown(std::make_unique<GURegisterViewController>());
    const GUField order[] = {GUField::Name, GUField::Email, GUField::Password, GUField::Confirm};
    // Stops one short of the end: with four fields, at takes 0, 1 and 2. Confirm gets no Return,
    // because there it would submit the form.
    for (std::size_t at = 0; at + 1 < std::size(order); ++at) {
        QLineEdit* field = signUp->field(order[at]);
        // From the second round on, this checks that the Tab of the round before led to the next
        // field in order.
        ASSERT_TRUE(field->hasFocus()) << fieldName(order[at]);
        QTest::keyClicks(field, "x@b.cd");
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    EXPECT_TRUE(signUp->field(GUField::Confirm)->hasFocus());
    EXPECT_TRUE(alerts.shown().empty()) << "Return before the last field signs nothing up";

    auto restore = shown(std::make_unique<GUForgotPassword>());
    QLineEdit* email = restore->field(GUField::Email);
    ASSERT_TRUE(email->hasFocus());
    QTest::keyClicks(email, "r@b.cd");
    QTest::keyClick(email, Qt::Key_Tab);
    EXPECT_FALSE(email->hasFocus());
    EXPECT_EQ(host.session.take(), "");
}

TEST_F(AccountScreens, TheLoginLinksOpenSignUpAndRestoreOrOnlyRestore) {
    auto screen = shown(std::make_unique<GULoginViewController>());
    QTest::mouseClick(screen->signUpLink(), Qt::LeftButton);
    QTest::mouseClick(screen->forgotPasswordLink(), Qt::LeftButton);
    // Without sign-up, the first link takes over the restore link's text and its action, and the
    // second link hides. That is why the third move below is a push of GUForgotPassword, though
    // signUpLink was clicked.
    screen->setAllowSignUp(false);
    EXPECT_FALSE(screen->forgotPasswordLink()->isVisible());
    EXPECT_EQ(screen->signUpLink()->text(), "Forgot Password?");
    QTest::mouseClick(screen->signUpLink(), Qt::LeftButton);
    EXPECT_EQ(host.moves, (std::vector<std::string>{"push GURegisterViewController", "push GUForgotPassword",
                                                    "push GUForgotPassword"}));
    ASSERT_EQ(host.pushed.size(), 3u);
    // Host sets no data source on what it is handed, so the login screen must have passed on its
    // own before or while pushing.
    EXPECT_EQ(host.pushed[0]->dataSource(), &host);
}

// While the login runs, the links open nothing: its success pops the top screen, which would be
// a sign-up or restore screen the user had opened meanwhile, and the login would stay under it.
TEST_F(AccountScreens, TheLoginLinksOpenNothingWhileALoginRuns) {
    auto screen = shown(std::make_unique<GULoginViewController>());
    screen->field(GUField::Email)->setText("a@b.cd");
    screen->field(GUField::Password)->setText(kPassword);
    QTest::mouseClick(screen->loginButton(), Qt::LeftButton);
    ASSERT_EQ(host.session.pendingCount(), 1u);
    QTest::mouseClick(screen->signUpLink(), Qt::LeftButton);
    QTest::mouseClick(screen->forgotPasswordLink(), Qt::LeftButton);
    // The single pop shows that the two clicks were dropped and not kept for later. The link
    // clicked afterwards works again.
    host.session.finish(true);
    EXPECT_EQ(host.moves, std::vector<std::string>{"pop"});
    QTest::mouseClick(screen->signUpLink(), Qt::LeftButton);
    EXPECT_EQ(host.moves, (std::vector<std::string>{"pop", "push GURegisterViewController"}));
}

// The centre of `phrase` in a text view, in its viewport's coordinates.
QPoint phrasePoint(QTextBrowser* view, const QString& phrase) {
    // The phrase must occur in the text: indexOf gives -1 for a missing one, and the point would
    // then fall near the start. For "Terms of Use", 12 characters long, the cursor goes 6
    // characters into the phrase.
    const int at = int(view->toPlainText().indexOf(phrase));
    QTextCursor cursor(view->document());
    cursor.setPosition(at + int(phrase.size()) / 2);
    return view->cursorRect(cursor).center();
}

TEST_F(AccountScreens, LinkedPhrasesOpenTheirAddressAndOnlyThey) {
    // In place before the first click, so that the https addresses are recorded and no browser
    // opens.
    UrlCatcher catcher;
    auto screen = shown(std::make_unique<GURegisterViewController>());
    QTextBrowser* terms = screen->termOfUseTextView();
    QTextBrowser* privacy = screen->privacyPolicyTextView();
    // Mouse events of a scrolling text view go to its viewport, which is also what phrasePoint
    // measures in.
    QTest::mouseClick(terms->viewport(), Qt::LeftButton, {}, phrasePoint(terms, "Terms of Use"));
    QTest::mouseClick(privacy->viewport(), Qt::LeftButton, {}, phrasePoint(privacy, "Privacy Policy"));
    // "accepted" stands outside the link, so this click must add nothing: two addresses are
    // expected after three clicks.
    QTest::mouseClick(terms->viewport(), Qt::LeftButton, {}, phrasePoint(terms, "accepted"));
    EXPECT_EQ(catcher.opened, (QList<QUrl>{QUrl("https://maker.example/terms-of-use.html"),
                                           QUrl("https://maker.example/privacy-policy.html")}));

    // Text that looks like markup stays text; a sentence without the phrase gets no link.
    GURegisterViewController::setLinkedText(terms, "<b>Terms</b> of <a href='x'>Use</a>", "Terms of Use",
                                            "https://maker.example/t", 14, Qt::black);
    EXPECT_EQ(terms->toPlainText(), "<b>Terms</b> of <a href='x'>Use</a>");
    // The tags stand between the words, so "Terms of Use" does not occur in one piece and no link
    // is made.
    EXPECT_FALSE(terms->document()->toHtml().contains("href=\"https://maker.example/t\""));
    // Had the text been read as markup, its own anchor would appear here as a real link to x.
    EXPECT_FALSE(terms->document()->toHtml().contains("href=\"x\""));
}

TEST_F(AccountScreens, TheTermsTextIsNeverLowerThanTwenty) {
    auto screen = shown(std::make_unique<GURegisterViewController>());
    QTextBrowser* terms = screen->termOfUseTextView();
    GURegisterViewController::setLinkedText(terms, "Short", "Short", "https://maker.example/t", 8, Qt::black);
    // One short line at size 8 needs no more than 20 by itself, so the 20 measured next comes from
    // the minimum passed in.
    EXPECT_LE(GURegisterViewController::measuredHeight(terms), 20);
    EXPECT_EQ(GURegisterViewController::measuredHeight(terms, 20), 20);
    EXPECT_GE(terms->height(), 20);
    EXPECT_GT(screen->privacyPolicyTextView()->height(), 20); // the note wraps over several lines
}

TEST_F(AccountScreens, SignUpSendsTheBoxesAndRestoreUsesItsEmail) {
    auto signUp = shown(std::make_unique<GURegisterViewController>());
    signUp->field(GUField::Name)->setText("Ann");
    signUp->field(GUField::Email)->setText("a@b.cd");
    signUp->field(GUField::Password)->setText(kPassword);
    signUp->field(GUField::Confirm)->setText(kPassword);
    // All fields are filled but neither box is ticked, so the terms alert is what stops the
    // request.
    QTest::mouseClick(signUp->signUpButton(), Qt::LeftButton);
    EXPECT_EQ(alerts.shown().back().message,
              "Please indicate that you have read and accepted the Terms of Use.");
    signUp->termsOfUseCheckBox()->setChecked(true);
    signUp->subscriptionCheckBox()->setChecked(true);
    // Return in the last field submits just as the button does. The " news" at the end of the
    // request comes from the subscription box.
    QTest::keyClick(signUp->field(GUField::Confirm), Qt::Key_Return);
    EXPECT_EQ(host.session.take(), "signup a@b.cd [Ann] " + kPassword.toStdString() + " news");

    auto restore = std::make_unique<GUForgotPassword>();
    // Set before the screen is shown, as a screen opened with a known address would have it; the
    // field must then start with that email.
    restore->setDefaultEmail("r@b.cd");
    restore = shown(std::move(restore));
    EXPECT_EQ(restore->field(GUField::Email)->text(), "r@b.cd");
    QTest::mouseClick(restore->restoreButton(), Qt::LeftButton);
    EXPECT_EQ(host.session.take(), "restore r@b.cd");
}

} // namespace

#include "AccountScreensTest.moc"
