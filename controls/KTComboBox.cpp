#include "controls/KTComboBox.h"

#include "controls/HVScroller.h"
#include "controls/KTComboBoxDelegate.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace {
// The list is laid out by then.
constexpr double scrollerDelay = 0.05;

// Keys that edit the text rather than move in the list.
bool editsText(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete) return true;
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint();
}
bool movesFocus(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}
} // namespace

KTComboBox::KTComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // What is typed is the value: no row's text is completed into it.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typedSinceFocus_ = true; });
    // A wheel passing over the box must not take the keyboard (and so open the list).
    setFocusPolicy(Qt::StrongFocus);
    pendingOpen_.setSingleShot(true);
    // A question that came up meanwhile (a changed value can ask one) stays on top, not under the list.
    connect(&pendingOpen_, &QTimer::timeout, this, [this] {
        const QWidget* modal = QApplication::activeModalWidget();
        if (!isPopUpOpen_ && !typedSinceFocus_ && hasFocus() && (!modal || modal == window())) showPopup();
    });
}

// The window system can hand the list's window the keyboard after the list has closed: a key that
// arrives with the list's keyboard grab closes the list before the grab's focus change is read.
// The end of the grab hands the keyboard on to the window that holds it then.
bool KTComboBox::closedListHoldsActivation() const {
    const QWidget* list = view()->window();
    return !isPopUpOpen_ && list != window() && !list->isVisible() && QApplication::activeWindow() == list;
}

KTComboBox::~KTComboBox() {
    pendingScroller_.cancel();
}

QWidget* KTComboBox::comboBoxPopUpWindow() const {
    return isPopUpOpen_ ? view()->window() : nullptr;
}

QAbstractScrollArea* KTComboBox::findScrollView(QWidget* window) {
    if (!window) return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) return area;
    return window->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
}

void KTComboBox::openListAfter(double seconds) {
    pendingOpen_.start(int(seconds * 1000));
}

void KTComboBox::showPopup() {
    pendingOpen_.stop();
    setIsPopUpOpen(true);
    // The list's keys pass here first (a second install only moves the filter to the front).
    view()->installEventFilter(this);
    QComboBox::showPopup();
    // Only the row that reads as the value is marked: a row marked before stays unchosen.
    const int row = findText(currentText());
    view()->setCurrentIndex(row < 0 ? QModelIndex() : model()->index(row, modelColumn(), rootModelIndex()));
    pendingScroller_.cancel();
    pendingScroller_ = Scheduler::main().postDelayed(scrollerDelay, [this] { installScroller(); });
}

void KTComboBox::hidePopup() {
    setIsPopUpOpen(false);
    QComboBox::hidePopup();
}

void KTComboBox::installScroller() {
    QAbstractScrollArea* list = findScrollView(comboBoxPopUpWindow());
    if (!list) return;
    list->setVerticalScrollBar(new HVScroller);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void KTComboBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

// The list closing hands the keyboard back, and a window coming back gives it to the box it left
// off at: neither is the box becoming first responder, and neither may open the list again.
void KTComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Its list closed with nothing typed yet (Escape, a pick): the whole value is selected again,
    // so what is typed next replaces it.
    if (reason == Qt::PopupFocusReason && !typedSinceFocus_ && lineEdit()) lineEdit()->selectAll();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    typedSinceFocus_ = false;
    // A click into the text selects all of it once the button is up, as Tab does: digits typed
    // before the list opens replace the value as those typed after it do.
    selectOnRelease_ = reason == Qt::MouseFocusReason && lineEdit();
    if (selectOnRelease_) lineEdit()->installEventFilter(this);
    if (delegate_) delegate_->comboBoxBecomeFirstResponder(this);
}

// Its own list opening takes the keyboard for a moment: that ends no editing, and the text keeps
// its selection for what is typed into the list.
void KTComboBox::focusOutEvent(QFocusEvent* event) {
    if (event->reason() == Qt::PopupFocusReason && isPopUpOpen_) return QWidget::focusOutEvent(event);
    // Nor does its closed list taking the activation late: what was typed before stays unstored
    // and the keys that follow go on with it.
    if (event->reason() == Qt::ActiveWindowFocusReason && closedListHoldsActivation())
        return QWidget::focusOutEvent(event);
    QComboBox::focusOutEvent(event);
}

// While the list is open it has the keyboard; what the user types still belongs to the text, at
// whatever pace: the list closes and the key goes on to the box, starting a new value as a pick
// from the list would have replaced the old one.
bool KTComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && selectOnRelease_) {
        selectOnRelease_ = false;
        // A drag selected what it covered: that stays.
        if (!lineEdit()->hasSelectedText()) lineEdit()->selectAll();
        return false;
    }
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab leaves the box as it does with the list closed, whether the box takes typing or not.
        if (movesFocus(*key)) {
            hidePopup();
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (!isEditable()) return QComboBox::eventFilter(watched, event);
        // Return with no row marked ends the editing of what the box shows.
        const bool ends = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (editsText(*key) || (ends && !view()->currentIndex().isValid())) {
            hidePopup();
            // Digits typed just before the list came up stay; the next ones follow them.
            if (!typedSinceFocus_) lineEdit()->selectAll();
            QComboBox::keyPressEvent(key);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
