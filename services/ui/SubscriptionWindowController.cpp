/*
 * Builds the newsletter dialog in one of two shapes, a form or a short note, and runs it modally
 * through a port object. The form's subscribe button and delayed Return end in subscribeBtn(),
 * which checks the address and then either hands name and address to the subscription or makes
 * room for an error line. The button handlers do not close the dialog themselves; the port's
 * closeSubscriptionWindow() accepts it while exec() runs. The form's widget pointers stay null in
 * the note shape, so code shared by both shapes tests them.
 */
#include "services/ui/SubscriptionWindowController.h"

#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/Workspace.h"
#include "services/ZKOmbrelyn.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 420;
// The error label plus one layout gap: with a spacing of 10 the label itself is 15 high, and
// showing it takes 25 in all.
constexpr int kInvalidMessageHeight = 25;

QLineEdit* textField(QWidget* parent, const char* placeholder) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(localized(placeholder));
    return field;
}

// The note is our own text; only the link's place in it is marked up, each part escaped.
QString privacyNote() {
    const QString note = localized("By subscribing you provide us the email and name that will be used to send news "
                                   "and offers to you. Please have a look at our Privacy Policy for more information.");
    const QString link = localized("Privacy Policy");
    // The link is found by its translated words, so a translated note has to contain them exactly,
    // case included. Without a match, or without a policy URL, the whole note is returned as
    // escaped text with no link.
    const qsizetype at = note.indexOf(link);
    if (at < 0 || !ZKOmbrelyn::privacyPolicyURL()) return note.toHtmlEscaped();
    return note.left(at).toHtmlEscaped() +
           QStringLiteral("<a href=\"privacy\" style=\"color:#1569DF; text-decoration:underline\">%1</a>")
               .arg(link.toHtmlEscaped()) +
           note.mid(at + link.size()).toHtmlEscaped();
}

} // namespace

// With subscribedNote true just the title and the OK button are made. Child widgets belong to the
// dialog; the subscription is held by reference and must outlive it.
SubscriptionWindowController::SubscriptionWindowController(ZKSubscription& subscription, bool subscribedNote,
                                                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), subscription_(subscription),
      titleField_(new QLabel(this)), cancelButton_(new QPushButton(this)) {
    setWindowTitle(QStringLiteral("Trellune Pro"));
    setModal(true);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    titleField_->setTextFormat(Qt::PlainText);
    titleField_->setText(localized(subscribedNote ? "You have already subscribed." : "Subscribe to News and Special offers"));
    titleField_->setFont(systemFont(17));
    titleField_->setAlignment(Qt::AlignCenter);
    layout->addWidget(titleField_);

    cancelButton_->setText(localized(subscribedNote ? "OK" : "No, Thanks"));
    connect(cancelButton_, &QPushButton::clicked, this, [this] { subscription_.cancelSubscription(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);

    if (!subscribedNote) {
        nameField_ = textField(this, "Enter your name...");
        nameField_->setText(QString::fromStdString(ZKSubscription::systemFullName()));
        emailField_ = textField(this, "Enter your email...");
        invalidEmailLabel_ = new QLabel(this);
        invalidEmailLabel_->setTextFormat(Qt::PlainText);
        invalidEmailLabel_->setText(localized("Please enter a valid email address."));
        setPaletteColor(invalidEmailLabel_, QPalette::WindowText, applicationRed());
        // A hidden widget takes neither height nor spacing, so adjustSize() below settles the
        // window without this line.
        invalidEmailLabel_->setFixedHeight(kInvalidMessageHeight - layout->spacing());
        invalidEmailLabel_->hide();
        note_ = new QLabel(this);
        QLabel* note = note_;
        note->setTextFormat(Qt::RichText);
        note->setText(privacyNote());
        note->setWordWrap(true);
        note->setFont(namedFont(QStringLiteral("Helvetica"), 13));
        // The link opens the configured page, whatever the label's text says.
        connect(note, &QLabel::linkActivated, this, [] {
            if (const auto url = ZKOmbrelyn::privacyPolicyURL(); url && UrlOpener::shared())
                UrlOpener::shared()->openUrl(*url);
        });
        layout->addWidget(nameField_);
        layout->addWidget(emailField_);
        layout->addWidget(invalidEmailLabel_);
        layout->addWidget(note);

        subscribeButton_ = new QPushButton(localized("Subscribe"), this);
        subscribeButton_->setDefault(true);
        connect(subscribeButton_, &QPushButton::clicked, this, [this] { subscribeBtn(); });
        buttons->addWidget(subscribeButton_);
        // Return submits a moment later, unless the user is still on the name.
        for (QLineEdit* field : {nameField_, emailField_})
            connect(field, &QLineEdit::returnPressed, this, [this] {
                // The dialog is the timer's context, so the call is dropped if the dialog is
                // destroyed within the 200 ms. A dialog that was merely closed still exists, hence
                // the visibility test.
                QTimer::singleShot(200, this, [this] {
                    if (isVisible() && !nameField_->hasFocus()) subscribeBtn();
                });
            });
        emailField_->setFocus();
    }
    // An auto-default button becomes the default when it gets focus; with that off, the subscribe
    // button stays the default. The second pointer is null in the note shape.
    for (QPushButton* button : {cancelButton_, subscribeButton_})
        if (button) button->setAutoDefault(false);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedWidth(kWidth);
    adjustSize();
    applyColors();
    connect(&Appearance::instance(), &Appearance::changed, this, &SubscriptionWindowController::applyColors);
}

void SubscriptionWindowController::applyColors() {
    setPaletteColor(this, QPalette::Window, colorNamed("subscription_back_color", Qt::white));
    setPaletteColor(titleField_, QPalette::WindowText, colorNamed("subscription_label_color", colorWithHEX(0x353535)));
    for (QLineEdit* field : {nameField_, emailField_})
        if (field) setPaletteColor(field, QPalette::Text, colorNamed("subscription_text_color", colorWithHEX(0x3F3F3F)));
    if (note_)
        setPaletteColor(note_, QPalette::WindowText, colorNamed("subscription_notes_color", colorWithHEX(0x6D6D6E)));
}

// Needs the form shape, since both fields are read unchecked. A failed check returns before the
// subscription is told, so the user can correct the address and try again.
void SubscriptionWindowController::subscribeBtn() {
    const std::string email = emailField_->text().toStdString();
    if (!ZKSubscription::validateEmail(email)) {
        showInvalidEmailMsg();
        return;
    }
    subscription_.subscribeNameEmail(nameField_->text().toStdString(), email);
}

// Return in a field is the field's delayed submit alone: the dialog's default button would send
// the form at once, a second time, and from the name too.
void SubscriptionWindowController::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    // QLineEdit passes Return on to its parent after emitting returnPressed; accepting it here
    // keeps it from QDialog.
    if (enter && focus && (focus == nameField_ || focus == emailField_)) return event->accept();
    QDialog::keyPressEvent(event);
}

void SubscriptionWindowController::showInvalidEmailMsg() {
    // The label is not hidden again, so the window grows once; without this test each bad address
    // would add another 25.
    if (invalidEmailLabel_->isVisible()) return;
    invalidEmailLabel_->show();
    resize(width(), height() + kInvalidMessageHeight);
}

// exec() returns once the dialog has closed, but the object is kept, so a button handler that
// leads to the closing still has its window. The next call replaces and destroys it, so one run
// must end before another begins.
void QtSubscriptionWindowPort::runSubscriptionWindow(ZKSubscription& subscription, bool alreadySubscribed) {
    window_ = std::make_unique<SubscriptionWindowController>(subscription, alreadySubscribed);
    window_->setWindowModality(Qt::ApplicationModal);
    window_->exec();
}

// Ends exec() without destroying the window; before the first run there is nothing to close.
void QtSubscriptionWindowPort::closeSubscriptionWindow() {
    if (window_) window_->accept();
}
