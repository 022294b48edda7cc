/*
 * Lets a delegate watch or replace pastes into line edits and text views. A line edit gets a child
 * object that filters its events, while ZKTextView overrides the insertion that its pastes go
 * through. Both routes end in interceptPaste(), which fixes the order of the delegate calls and
 * receives the default paste as a function.
 */
#include "platform/desktop/TextPaste.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace {

// The paste routes of a line edit, caught as events before the field sees them. The default
// paste hands the same event on to the field.
class LineEditPaste : public QObject, public ZKTextInputView {
  public:
    static constexpr const char* kName = "ZKTextInputViewPaste";

    // A child of the field, so it is deleted with it; the object name is how pasteOf() finds it
    // again.
    explicit LineEditPaste(QLineEdit* field) : QObject(field), field_(field) {
        setObjectName(QLatin1String(kName));
        field->installEventFilter(this);
    }

    ZKTextInputViewPasteDelegate* delegate = nullptr;

    std::uint64_t numberOfCharacters() const override { return std::uint64_t(field_->text().size()); }
    std::uint64_t caretPosition() const override {
        if (!field_->hasFocus()) return 0;
        return std::uint64_t(field_->hasSelectedText() ? field_->selectionStart() : field_->cursorPosition());
    }
    QWidget* view() const override { return field_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // passing_ lets the event that passOn() sends again reach the field; without it the
        // default paste would be intercepted over and over.
        if (watched != field_ || passing_ || !delegate) return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
            break;
        case QEvent::MouseButtonRelease:
            // Releasing the middle button pastes only where the clipboard has a selection;
            // elsewhere the event goes to the field.
            if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton ||
                !QGuiApplication::clipboard()->supportsSelection())
                return false;
            break;
        case QEvent::ContextMenu:
            showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            // Consumed, or the field would open its own menu as well.
            return true;
        default:
            return false;
        }
        // A read-only field takes no paste, so the delegate is not told of one.
        if (field_->isReadOnly()) return false;
        interceptPaste(*this, delegate, [this, event] { passOn(event); });
        // Consumed even after a default paste: passOn() has already delivered the event, and
        // letting it through would paste twice.
        return true;
    }

  private:
    void passOn(QEvent* event) {
        passing_ = true;
        QCoreApplication::sendEvent(field_, event);
        passing_ = false;
    }

    // The field's own menu, its Paste routed through the delegate.
    void showContextMenu(const QPoint& globalPosition) {
        QPointer<QMenu> menu = field_->createStandardContextMenu();
        // The menu's Paste is the action wired to the field's paste slot.
        for (QAction* action : menu->actions()) {
            // disconnect() fails for actions not wired to the paste slot, so this one call both
            // finds Paste, whatever its label, and cuts its direct route.
            if (!disconnect(action, SIGNAL(triggered()), field_, SLOT(paste()))) continue;
            // The delegate is read when Paste is chosen, not when the menu opens; one cleared in
            // between leaves the plain paste.
            connect(action, &QAction::triggered, this,
                    [this] { interceptPaste(*this, delegate, [this] { field_->paste(); }); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(globalPosition);
    }

    QLineEdit* field_;
    bool passing_ = false;
};

LineEditPaste* pasteOf(const QLineEdit* field) {
    // Looked up as a plain QObject by name, since the class has no meta-object of its own; the
    // cast then confirms the type.
    return dynamic_cast<LineEditPaste*>(
        field->findChild<QObject*>(QLatin1String(LineEditPaste::kName), Qt::FindDirectChildrenOnly));
}

} // namespace

void interceptPaste(ZKTextInputView& view, ZKTextInputViewPasteDelegate* delegate,
                    const std::function<void()>& defaultPaste) {
    if (!delegate) {
        defaultPaste();
        return;
    }
    if (delegate->textInputViewShouldBreakEditingAfterPaste(view).value_or(false)) {
        if (QWidget* parent = view.view()->parentWidget())
            parent->setFocus(Qt::OtherFocusReason);
        else
            view.view()->clearFocus();
    }
    delegate->textInputViewWillPaste(view);
    // No opinion means the default paste; for the question about breaking the editing above, it
    // means no.
    if (delegate->textInputViewShouldPasteUsingDefaultOperations(view).value_or(true))
        defaultPaste();
    else
        delegate->textInputCustomPaste(view);
    delegate->textInputViewDidPaste(view);
}

void setCopyPasteDelegate(QLineEdit* field, ZKTextInputViewPasteDelegate* delegate) {
    LineEditPaste* paste = pasteOf(field);
    // One filter for each field: a second would run the delegate twice. With a null delegate it
    // stays installed and lets events through.
    if (!paste) paste = new LineEditPaste(field);
    paste->delegate = delegate;
}

ZKTextInputViewPasteDelegate* copyPasteDelegate(const QLineEdit* field) {
    const LineEditPaste* paste = pasteOf(field);
    return paste ? paste->delegate : nullptr;
}

ZKTextView::ZKTextView(QWidget* parent) : QPlainTextEdit(parent) {}

std::uint64_t ZKTextView::numberOfCharacters() const {
    return std::uint64_t(toPlainText().size());
}

std::uint64_t ZKTextView::caretPosition() const {
    return std::uint64_t(textCursor().selectionStart());
}

void ZKTextView::insertFromMimeDataByDefault(const QMimeData* source) {
    QPlainTextEdit::insertFromMimeData(source);
}

void ZKTextView::insertFromMimeData(const QMimeData* source) {
    // QPlainTextEdit inserts a drop through this same method, so the flag set by dropEvent() is
    // what tells it from a paste.
    if (dropping_) {
        insertFromMimeDataByDefault(source);
        return;
    }
    interceptPaste(*this, delegate_, [this, source] { insertFromMimeDataByDefault(source); });
}

void ZKTextView::dropEvent(QDropEvent* event) {
    dropping_ = true;
    QPlainTextEdit::dropEvent(event);
    dropping_ = false;
}
