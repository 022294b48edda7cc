/*
 * Runs the editing cycle and the key handling that the detail editor's rows share. A row calls
 * startEditing when its control begins to edit; endEditing then sends editedValue through store to
 * the delegate and hands the answer to didStore. The key handling acts only while the row itself,
 * not a control inside it, has the focus.
 */
#include "screens/HVCustomCell.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

bool isPlain(const QKeyEvent* key) {
    // Shift is not in the mask, so Shift+Tab counts as plain.
    return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

HVCustomCell::HVCustomCell(std::string key, HVCustomCellDelegate& delegate, QWidget* parent)
    : QWidget(parent), key_(std::move(key)), delegate_(delegate), titleLabel_(new QLabel(this)) {
    titleLabel_->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPixelSize(14);
    titleLabel_->setFont(font);
}

void HVCustomCell::startEditing() {
    if (editing_) return;
    editing_ = true;
    delegate_.customCellDidStartEditing(*this);
}

void HVCustomCell::endEditing() {
    if (!editing_) return;
    // Cleared before storing, so a further endEditing set off by the store returns at once.
    editing_ = false;
    store();
    delegate_.customCellDidEndEditing(*this);
}

void HVCustomCell::store() {
    didStore(delegate_.customCellWithKeyDidChangeValue(key_, editedValue()));
}

bool HVCustomCell::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && hasFocus() && isPlain(static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary press instead of firing a
        // shortcut.
        event->accept();
        return true;
    }
    // Tab moves on as it does from the row's field, not back into it; Shift+Tab stays, as there.
    if (event->type() == QEvent::KeyPress && hasFocus() && isPlain(static_cast<QKeyEvent*>(event))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab) delegate_.customCellNextKeyView(*this);
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return true;
    }
    return QWidget::event(event);
}

void HVCustomCell::keyPressEvent(QKeyEvent* event) {
    // Keys the row's control leaves pass on as ever.
    if (!hasFocus() || !isPlain(event)) return QWidget::keyPressEvent(event);
    event->accept();
}
