/*
 * Carries what the account screens share: building the view on first use, making fields and links,
 * recolouring them and routing keys. view() creates the root and the key filter, then calls the
 * subclass's buildView, whose calls to the helpers fill fields_ and colorings_. A key pressed in a
 * hooked field goes through KeyFilter to logic(), and the logic acts back through the port
 * methods, which put up with a missing widget. When Appearance reports a change, the stored
 * colourings run again in the order they were added.
 */
#include "sync/screens/ZKAuthorizationController.h"

#include "controls/GUBackView.h"
#include "controls/ZKFlatButton.h"
#include "controls/ZKFlatButtonField.h"
#include "controls/ZKSecureTextField.h"
#include "controls/ZKSecureTextFieldBackView.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "sync/screens/ZKAuthorizationSpinner.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// This and the three below are functions, not constants, so that each run of a colouring looks the
// name up again under the current look.
QColor backColor() {
    return colorNamed("login_back_color", QColor::fromRgbF(0.97, 0.97, 0.97));
}

QColor fieldBackColor() {
    return colorNamed("login_field_back_color", Qt::white);
}

QColor fieldBorderColor() {
    return colorNamed("login_field_border_color", colorWithHEX(0xAAAAAA));
}

QColor fieldTextColor() {
    return colorNamed("login_field_text_color", colorWithHEX(0x4A4A4A));
}

} // namespace

// Hands Return, Enter and Tab to the logic before the field or Qt's focus chain sees them, and
// empties the password fields whenever the screen is hidden.
class ZKAuthorizationController::KeyFilter : public QObject {
  public:
    KeyFilter(ZKAuthorizationController& owner, QObject* parent) : QObject(parent), owner_(owner) {}
    // Filled by hookField. The root is watched too but is not listed here, so keys that reach it
    // pass through untouched.
    std::map<QObject*, GUField> fields;

  protected:
    // Returning true swallows the event, false lets it go on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The hide event is not consumed: the next line returns false for it and the root handles
        // it as usual.
        if (event->type() == QEvent::Hide && watched == owner_.view_) owner_.emptySecretFields();
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        const auto found = fields.find(watched);
        if (found == fields.end()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Modifiers other than the keypad flag make a Tab not plain: Ctrl+Tab leaves movement at 0
        // and stays with Qt. Return and Enter are taken with any modifier.
        const bool plain = !(key->modifiers() & ~(Qt::KeypadModifier));
        int movement = 0;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            movement = kReturnTextMovement;
        else if (key->key() == Qt::Key_Tab && plain)
            movement = kTabTextMovement;
        // The logic may decline a key for a given field; the field then handles it normally.
        if (!movement || !owner_.logic().takesMovement(found->second, movement)) return false;
        // Qt sends ShortcutOverride ahead of the key press. Accepting it makes the same key arrive
        // as an ordinary KeyPress, and only that one reaches the logic.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // ours, not a window shortcut's
            return true;
        }
        owner_.logic().controlTextDidEndEditing(found->second, movement);
        return true;
    }

  private:
    ZKAuthorizationController& owner_;
};

ZKAuthorizationController::ZKAuthorizationController() = default;

// The order matters: the passwords are emptied while their fields still exist, and the filter goes
// before the view, whose destruction could still send it events. Deleting the filter also takes it
// out of the view's children, so it is not deleted twice.
ZKAuthorizationController::~ZKAuthorizationController() {
    emptySecretFields();
    delete keyFilter_; // the subclass's logic is gone: no key may reach it
    delete view_;
}

// Builds the view on the first call and returns the same one while it lives. Whatever buildView
// reads, such as the back image or the data source, must be set before that.
QWidget* ZKAuthorizationController::view() {
    if (view_) return view_;
    auto* root = new GUBackView;
    view_ = root;
    // With root as the context the connection ends with it, so the raw widget pointers held by the
    // colourings are not used after the view is gone.
    QObject::connect(&Appearance::instance(), &Appearance::changed, root, [this] {
        for (const auto& apply : colorings_)
            apply();
    });
    applyColors([root] { root->setBackColor(backColor()); });
    // Must exist before buildView, since hookField registers each field with it.
    keyFilter_ = new KeyFilter(*this, root);
    root->installEventFilter(keyFilter_);
    buildView(root);
    // Belongs to no layout; setBusy places it by hand.
    spinner_ = new ZKAuthorizationSpinner(root);
    spinner_->hide();
    return root;
}

ZKNetworkUserSessionProtocol* ZKAuthorizationController::userSession() {
    return dataSource_ ? dataSource_->authorisationNetworkUserSession(*this) : nullptr;
}

void ZKAuthorizationController::setBackButtonImage(const QIcon& image, unsigned position) {
    backImage_ = image;
    imagePosition_ = position;
}

void ZKAuthorizationController::viewDidAppear() {
    focusField(GUField::Email);
}

// A covered screen may come back, so it only loses its passwords, while leaving the stack is
// reported to the logic.
void ZKAuthorizationController::viewWillDisappear(bool leavingStack) {
    if (leavingStack)
        logic().screenDidLeave();
    else
        emptySecretFields();
}

// Null both for a field this screen never hooked and for one whose widget has been deleted.
QLineEdit* ZKAuthorizationController::field(GUField field) const {
    const auto found = fields_.find(field);
    return found == fields_.end() ? nullptr : found->second.data();
}

// A missing field reads as an empty one, so the logic's checks for empty input catch both.
std::string ZKAuthorizationController::text(GUField which) const {
    QLineEdit* edit = field(which);
    return edit ? edit->text().toStdString() : std::string();
}

void ZKAuthorizationController::emptyField(GUField which) {
    // setText, unlike clear, also drops what was typed from the undo history.
    if (QLineEdit* edit = field(which)) edit->setText({});
}

// Picks the fields by echo mode rather than by GUField, so a hidden-entry field is covered as soon
// as it is hooked.
void ZKAuthorizationController::emptySecretFields() {
    for (const auto& [which, edit] : fields_)
        if (edit && edit->echoMode() != QLineEdit::Normal) edit->setText({});
}

// Runs the function before moving it into the list, as it may not be called after the move.
// Widgets it captures must live as long as the view.
void ZKAuthorizationController::applyColors(std::function<void()> apply) {
    apply();
    colorings_.push_back(std::move(apply));
}

void ZKAuthorizationController::focusField(GUField which) {
    if (QLineEdit* edit = field(which)) edit->setFocus(Qt::OtherFocusReason);
}

// Gives the focus to the root so that the field being edited loses it. ClickFocus also lets a
// click on the empty background do this, while keeping the root out of the Tab order.
void ZKAuthorizationController::clearFocus() {
    if (view_) {
        view_->setFocusPolicy(Qt::ClickFocus);
        view_->setFocus(Qt::OtherFocusReason);
    }
}

void ZKAuthorizationController::setBusy(bool busy) {
    if (!spinner_ || !view_) return;
    if (busy) {
        // Centred anew at each start, as the view may have been resized: in a view 400 wide the
        // left edge is 200 - 25 = 175.
        spinner_->move(view_->width() / 2 - ZKAuthorizationSpinner::kSize / 2,
                       view_->height() / 2 - ZKAuthorizationSpinner::kSize / 2);
        spinner_->start();
    } else {
        spinner_->stop();
    }
}

void ZKAuthorizationController::setMainButton(QAbstractButton* button) {
    mainButton_ = button;
}

void ZKAuthorizationController::setButtonEnabled(bool enabled) {
    if (mainButton_) mainButton_->setEnabled(enabled);
}

// The stack takes ownership of the screens pushed on it, so a pop may delete this one; callers
// make it their last step.
void ZKAuthorizationController::popViewController() {
    if (navigation_) navigation_->popViewController();
}

void ZKAuthorizationController::popToRootViewController() {
    if (navigation_) navigation_->popToRootViewController();
}

// Records the field both ways: fields_ finds the widget for the logic, the filter's map finds the
// GUField for a key event. The cast holds because view() stores nothing but a KeyFilter in
// keyFilter_.
void ZKAuthorizationController::hookField(GUField which, QLineEdit* edit) {
    fields_[which] = edit;
    static_cast<KeyFilter*>(keyFilter_.data())->fields[edit] = which;
    edit->installEventFilter(keyFilter_);
}

ZKTextField* ZKAuthorizationController::addTextField(QWidget* parent, GUField which,
                                                     const char* placeholder) {
    auto* edit = new ZKTextField(parent);
    edit->setPlaceholderString(localized(placeholder));
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyColors([edit] {
        edit->setBackgroundColor(fieldBackColor());
        edit->setBorderColor(fieldBorderColor());
        edit->setTextColor(fieldTextColor());
    });
    edit->setFixedHeight(30);
    hookField(which, edit);
    return edit;
}

// The box carries the border and the field sits inside it. `back` is written without a check, so
// it must not be null.
ZKTextField* ZKAuthorizationController::addSecureField(QWidget* parent, GUField which,
                                                       const char* placeholder, QWidget** back) {
    auto* box = new ZKSecureTextFieldBackView(parent);
    box->setFixedHeight(30);
    auto* layout = new QVBoxLayout(box);
    // The inset keeps the field off the box's border: of the 30 pixels of height, 2 + 2 go to the
    // margins and 26 remain.
    layout->setContentsMargins(2, 2, 2, 2);
    auto* edit = new ZKSecureTextField(box);
    edit->setPlaceholderString(localized(placeholder));
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyColors([box, edit] {
        box->setBackgroundColor(fieldBackColor());
        box->setBorderColor(fieldBorderColor());
        edit->setBackgroundColor(fieldBackColor());
        edit->setTextColor(fieldTextColor());
    });
    layout->addWidget(edit);
    hookField(which, edit);
    *back = box;
    return edit;
}

// Also registers the button as the one setButtonEnabled acts on; a second call on the same screen
// would take that role over.
ZKFlatButton* ZKAuthorizationController::makeMainButton(QWidget* parent, const char* title) {
    auto* button = new ZKFlatButton(parent);
    button->setButtonTitle(localized(title));
    applyColors([button] {
        button->setBackColor(colorNamed("login_button_back_color", colorWithHEX(0xFD8F86)));
        button->setTextColor(colorNamed("login_button_text_color", Qt::white));
    });
    button->titleLabel()->setFont(namedFont("HelveticaNeue", 15));
    button->setFixedHeight(32);
    // Without focus of its own, a click on the button leaves the keyboard in the field being
    // edited.
    button->setFocusPolicy(Qt::NoFocus);
    setMainButton(button);
    return button;
}

QPushButton* ZKAuthorizationController::makeLink(QWidget* parent, const char* title,
                                                 Qt::Alignment alignment) {
    auto* link = new QPushButton(localized(title), parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(Qt::NoFocus);
    link->setFont(namedFont("HelveticaNeue", 14));
    // Points at string literals, so the colouring below may keep the bare pointer.
    const char* align = alignment & Qt::AlignRight     ? "right"
                        : alignment & Qt::AlignHCenter ? "center"
                                                       : "left";
    applyColors([link, align] {
        // The colour is part of the style sheet, so the whole sheet is set again, alignment
        // included.
        link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: %2; }")
                                .arg(applicationRed().name(), QString::fromLatin1(align)));
    });
    return link;
}

QPushButton* ZKAuthorizationController::makeBackLink(QWidget* parent) {
    const Qt::Alignment alignment = imagePosition_ == 3   ? Qt::AlignRight
                                    : imagePosition_ == 4 ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    QPushButton* back = makeLink(parent, "Back", alignment);
    if (!backImage_.isNull()) {
        back->setIcon(backImage_);
        // Right-to-left layout is what moves a button's icon to the right of its title.
        if (imagePosition_ == 3) back->setLayoutDirection(Qt::RightToLeft);
    }
    QObject::connect(back, &QPushButton::clicked, back, [this] { popViewController(); });
    return back;
}

// The colouring keeps colorName as a bare pointer, so pass a string literal or something that
// outlives the view.
QLabel* ZKAuthorizationController::makeLabel(QWidget* parent, const char* text, const char* colorName,
                                             std::uint32_t defaultColor) {
    auto* label = new QLabel(localized(text), parent);
    // Keeps QLabel from guessing at rich text: a translation holding markup is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyColors([label, colorName, defaultColor] {
        setPaletteColor(label, QPalette::WindowText, colorNamed(colorName, colorWithHEX(defaultColor)));
    });
    return label;
}
