/*
 * Builds the sign-up form and tells the logic how its two check boxes stand. buildView stacks the
 * base class's fields, the check box rows, the button and the privacy text into one column, and a
 * click on the button goes to logic_, which holds this screen as its port. The linked texts are
 * written inside applyColors, so a change of the look writes them again in the new colours. Their
 * heights are settled only in viewDidAppear, because measuring needs the width the layout has
 * given them.
 */
#include "sync/screens/GURegisterViewController.h"

#include "controls/ZKFlatButton.h"
#include "controls/ZKTextField.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "sync/screens/ZKAuthorizationLayout.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <cmath>

namespace {

// Makes a text browser pass for a label: no frame, scroll bars, focus or background. With
// setOpenLinks off the browser does not navigate by itself; a click only emits anchorClicked, and
// the handler below decides what opens.
QTextBrowser* makeTextView(QWidget* parent) {
    auto* view = new QTextBrowser(parent);
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFocusPolicy(Qt::NoFocus);
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    // Without a margin the document's height is that of its text alone, which measuredHeight
    // relies on.
    view->document()->setDocumentMargin(0);
    // Only the maker's pages open, and only over https.
    QObject::connect(view, &QTextBrowser::anchorClicked, view, [](const QUrl& url) {
        if (url.scheme() == QLatin1String("https")) QDesktopServices::openUrl(url);
    });
    return view;
}

} // namespace

// The logic gets a function instead of a session pointer, so each call asks the data source again.
// A data source set after construction, or a logout since the last request, is therefore noticed.
GURegisterViewController::GURegisterViewController() : logic_(*this, [this] { return userSession(); }) {}

void GURegisterViewController::setLinkedText(QTextBrowser* view, const QString& sentence,
                                             const QString& phrase, const QString& url, double fontSize,
                                             const QColor& color) {
    QTextDocument* document = view->document();
    document->clear();
    QTextCursor cursor(document);
    QTextCharFormat plain;
    plain.setFont(namedFont(QStringLiteral("Helvetica"), fontSize));
    plain.setForeground(color);
    cursor.insertText(sentence, plain);
    // Without an address (none configured) the phrase stays plain text.
    const int at = phrase.isEmpty() || url.isEmpty() ? -1 : int(sentence.indexOf(phrase));
    // A translated sentence that does not contain the translated phrase also ends here, as plain
    // text.
    if (at < 0) return;
    cursor.setPosition(at);
    // KeepAnchor leaves the selection's start at `at` while the cursor moves on, which selects the
    // phrase.
    cursor.setPosition(at + int(phrase.size()), QTextCursor::KeepAnchor);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(url);
    link.setForeground(applicationRed());
    link.setFont(namedFont(QStringLiteral("Helvetica"), 14));
    link.setFontUnderline(true);
    cursor.mergeCharFormat(link);
}

// The text is wrapped at the view's current width, so the result means something only after the
// layout has sized the view.
int GURegisterViewController::measuredHeight(QTextBrowser* view, int least) {
    QTextDocument* document = view->document();
    document->setTextWidth(view->width());
    // Rounded up, 33.2 to 34 for example: with the scroll bars off, a missing pixel would cut the
    // last line.
    const int height = int(std::ceil(document->size().height()));
    return height <= least ? least : height;
}

void GURegisterViewController::buildView(QWidget* root) {
    // Its destructor puts the column into the root, so it has to stay a local that lives until the
    // last addField.
    ZKAuthorizationLayout layout(root);
    layout.addTop(makeBackLink(root));
    layout.addField(addTextField(root, GUField::Name, "Name"));
    layout.addField(addTextField(root, GUField::Email, "E-mail"));
    for (auto [which, placeholder] :
         {std::pair{GUField::Password, "Password"}, std::pair{GUField::Confirm, "Confirm password"}}) {
        // Receives the box around the field; the box, not the field itself, goes into the column.
        QWidget* back = nullptr;
        addSecureField(root, which, placeholder, &back);
        layout.addField(back);
    }
    // Read once, while the view is built, so the data source must be set before view() is first
    // called. Without one the addresses are empty and both texts stay without links.
    const ZKAccountLinks links = dataSource() ? dataSource()->accountLinks() : ZKAccountLinks{};

    auto* termsRow = new QWidget(root);
    auto* termsLayout = new QHBoxLayout(termsRow);
    termsLayout->setContentsMargins(0, 0, 0, 0);
    terms_ = new QCheckBox(termsRow);
    terms_->setFocusPolicy(Qt::NoFocus);
    termsText_ = makeTextView(termsRow);
    // The links are captured by value because the stored function runs long after this method has
    // returned.
    applyColors([this, links] {
        setLinkedText(termsText_, localized("I read and accepted the Terms of Use"), localized("Terms of Use"),
                      QString::fromStdString(links.termsOfUseURL), 14,
                      colorNamed("login_label_color", colorWithHEX(0x5C5C5C)));
    });
    // A provisional height, until viewDidAppear can measure the wrapped text.
    termsText_->setFixedHeight(kLeastTermsHeight);
    termsLayout->addWidget(terms_, 0, Qt::AlignTop);
    termsLayout->addWidget(termsText_, 1);
    layout.addField(termsRow);

    auto* newsRow = new QWidget(root);
    auto* newsLayout = new QHBoxLayout(newsRow);
    newsLayout->setContentsMargins(0, 0, 0, 0);
    subscription_ = new QCheckBox(newsRow);
    subscription_->setFocusPolicy(Qt::NoFocus);
    newsLayout->addWidget(subscription_, 0, Qt::AlignTop);
    newsLayout->addWidget(
        makeLabel(newsRow, "I would like to receive news & special offers", "login_label_color", 0x5C5C5C),
        1);
    layout.addField(newsRow, 6);

    signUpButton_ = makeMainButton(root, "Sign Up");
    QObject::connect(signUpButton_, &QAbstractButton::clicked, root,
                     [this] { logic_.signUpButtonDidPressed(); });
    layout.addField(signUpButton_);

    privacyText_ = makeTextView(root);
    applyColors([this, links] {
        setLinkedText(
            privacyText_,
            localized("This form collects your name and email to create and manage your account. If you "
                      "agreed, this data will also be used to send news and offers to you. Please have a "
                      "look at our Privacy Policy for more information."),
            localized("Privacy Policy"), QString::fromStdString(links.privacyPolicyURL), 13,
            colorNamed("login_notes_text_color", colorWithHEX(0x949494)));
    });
    layout.addField(privacyText_);
}

// Replaces the base version, which would focus the e-mail field; here the name comes first.
void GURegisterViewController::viewDidAppear() {
    focusField(GUField::Name);
    // Both texts are made together in buildView, so one check covers the two.
    if (!termsText_) return;
    termsText_->setFixedHeight(measuredHeight(termsText_, kLeastTermsHeight));
    privacyText_->setFixedHeight(measuredHeight(privacyText_));
}

// Before the view is built there is no box, and the answer is false.
bool GURegisterViewController::isTermsOfUseAccepted() const {
    return terms_ && terms_->isChecked();
}

bool GURegisterViewController::isSubscriptionWanted() const {
    return subscription_ && subscription_->isChecked();
}
