#include "controls/FocusedControlKeys.h"

#include "controls/ZKCDatePicker.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>

namespace {

bool takesSpace(const QObject* focused) {
    return qobject_cast<const QAbstractButton*>(focused) || qobject_cast<const QComboBox*>(focused) ||
           qobject_cast<const ZKCDatePicker*>(focused);
}

} // namespace

bool FocusedControlKeys::isPlainSpace(const QKeyEvent& key) {
    return key.key() == Qt::Key_Space && !(key.modifiers() & ~Qt::KeypadModifier);
}

bool FocusedControlKeys::eventFilter(QObject* watched, QEvent* event) {
    // Qt offers a key to the focused widget first as a shortcut override; taking it there keeps
    // the key from every shortcut and hands it to the widget as a key press.
    if (event->type() != QEvent::ShortcutOverride || !isPlainSpace(*static_cast<QKeyEvent*>(event)) ||
        !takesSpace(watched))
        return false;
    event->accept();
    return true;
}
