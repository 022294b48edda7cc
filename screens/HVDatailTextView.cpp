#include "screens/HVDatailTextView.h"

#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Workspace.h"
#include "screens/HVLinkDetector.h"
#include "screens/logic/details/DigitText.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

namespace {

bool allDigits(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7f || !isAsciiDigit(char(c.unicode()))) return false;
    return true;
}

void beep() {
    if (AlertPort* port = AlertPort::shared()) port->beep();
}

// The keys that edit the field even where a window action is bound to them.
bool staysWithField(const QKeyEvent* key) {
    if (key->matches(QKeySequence::Paste)) return true;
    const auto mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier) return false;
    return key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Space;
}

} // namespace

HVDatailTextView::HVDatailTextView(QWidget* parent) : ZKTextView(parent) {
    setTabChangesFocus(false);
    setFrameStyle(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(3);
    viewport()->setMouseTracking(true);
}

bool HVDatailTextView::event(QEvent* event) {
    // Other shortcuts of the window go first; these keys are the field's own.
    if (event->type() == QEvent::ShortcutOverride && staysWithField(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return ZKTextView::event(event);
}

bool HVDatailTextView::acceptsTyped(const QString& text) const {
    return !onlyDigits_ || allDigits(text);
}

void HVDatailTextView::keepMaximumDigits() {
    if (maximumDigits_ < 0 || toPlainText().size() <= maximumDigits_) return;
    QTextCursor cursor(document());
    cursor.setPosition(maximumDigits_);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void HVDatailTextView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & ~Qt::KeypadModifier) {
            // The other line-break commands: a line break, typed as any text is.
            if (acceptsTyped(QStringLiteral("\n")))
                insertPlainText(QStringLiteral("\n"));
            else
                beep();
            return;
        }
        [[fallthrough]];
    case Qt::Key_Escape:
        if (onEndEditingCommand) onEndEditingCommand();
        return;
    case Qt::Key_Tab:
        if (onNextKeyView) onNextKeyView();
        return;
    case Qt::Key_Backtab:
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier) &&
        !acceptsTyped(text)) {
        beep();
        return;
    }
    ZKTextView::keyPressEvent(event);
    keepMaximumDigits();
}

void HVDatailTextView::inputMethodEvent(QInputMethodEvent* event) {
    if (!acceptsTyped(event->commitString()) || (onlyDigits_ && !event->preeditString().isEmpty())) {
        beep();
        QInputMethodEvent empty;
        ZKTextView::inputMethodEvent(&empty);
        return;
    }
    ZKTextView::inputMethodEvent(event);
    keepMaximumDigits();
}

bool HVDatailTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void HVDatailTextView::insertFromMimeDataByDefault(const QMimeData* source) {
    // No text (an image, markup alone): nothing to paste, and the selection stays.
    if (!source->hasText()) return;
    const QString text = source->text();
    if (onlyDigits_ && (!allDigits(text) || (maximumDigits_ >= 0 && text.size() > maximumDigits_))) {
        beep();
        return;
    }
    // Plain text only: whatever else the clipboard holds (tasks, rich text) stays out. One step
    // to undo, apart from the typing before it.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
}

void HVDatailTextView::updateLinks() {
    if (!detectsLinks_) return;
    // Formats are no edit: the owner must not see a change of text.
    const QSignalBlocker quiet(this);
    // Nor a step to undo: the marks join the last edit, or leave no history where there is none.
    const bool history = document()->isUndoAvailable();
    QTextCursor cursor(document());
    if (history)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.setCharFormat(QTextCharFormat());
    const QString text = toPlainText();
    for (const HVLinkDetector::Link& link : HVLinkDetector::links(text)) {
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(link.url.toString(QUrl::FullyEncoded));
        format.setFontUnderline(true);
        format.setForeground(palette().link());
        cursor.setPosition(int(link.start));
        cursor.setPosition(int(link.start + link.length), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    cursor.endEditBlock();
    if (!history) document()->clearUndoRedoStacks();
}

void HVDatailTextView::setPlaceholder(const QString& text) {
    placeholder_ = text;
    viewport()->update();
}

void HVDatailTextView::paintEvent(QPaintEvent* event) {
    ZKTextView::paintEvent(event);
    if (placeholder_.isEmpty() || !document()->isEmpty() || hasFocus()) return;
    QPainter painter(viewport());
    painter.setPen(QColor(Qt::lightGray));
    painter.setFont(systemFont(12));
    painter.drawText(viewport()->rect().adjusted(5, 4, -5, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder_);
}

void HVDatailTextView::mousePressEvent(QMouseEvent* event) {
    pressedLink_ = detectsLinks_ && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier
                       ? anchorAt(event->position().toPoint())
                       : QString();
    ZKTextView::mousePressEvent(event);
}

void HVDatailTextView::mouseMoveEvent(QMouseEvent* event) {
    // A move with a button down would select or drag the text.
    if (event->buttons() == Qt::NoButton) ZKTextView::mouseMoveEvent(event);
    const bool overLink = detectsLinks_ && !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void HVDatailTextView::mouseReleaseEvent(QMouseEvent* event) {
    ZKTextView::mouseReleaseEvent(event);
    const QString link = std::exchange(pressedLink_, QString());
    if (link.isEmpty() || event->button() != Qt::LeftButton || anchorAt(event->position().toPoint()) != link)
        return;
    if (const auto url = HVLinkDetector::addressToOpen(QUrl(link, QUrl::StrictMode)))
        openUrl(url->toString(QUrl::FullyEncoded).toStdString());
}

void HVDatailTextView::focusInEvent(QFocusEvent* event) {
    ZKTextView::focusInEvent(event);
    // Entered from the keyboard, the whole text is offered, so typing replaces it; a click places
    // the caret where it lands.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) selectAll();
    viewport()->update();
    if (onFocusIn) onFocusIn();
}

void HVDatailTextView::dropEvent(QDropEvent* event) {
    // A drop edits the field as typing does. Where the focus cannot come (the window is not the
    // active one), nothing would end that editing, so it ends with the drop and the text is stored.
    setFocus(Qt::MouseFocusReason);
    const bool focused = hasFocus();
    if (!focused && onFocusIn) onFocusIn();
    ZKTextView::dropEvent(event);
    if (!focused && onFocusMovedAway) onFocusMovedAway();
}

void HVDatailTextView::focusOutEvent(QFocusEvent* event) {
    ZKTextView::focusOutEvent(event);
    viewport()->update();
    const bool away =
        event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    if (away && onFocusMovedAway) onFocusMovedAway();
}
