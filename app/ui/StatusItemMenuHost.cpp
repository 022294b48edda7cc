/*
 * Answers the menu commands' questions about the main and details windows by asking the status
 * item each time, keeping no window pointer of its own.
 */
#include "app/ui/StatusItemMenuHost.h"

#include "app/ui/QtStatusItem.h"

#include <QApplication>
#include <QWidget>

bool StatusItemMenuHost::isMainWindowKey() const {
    QWidget* window = status_.attachmentWindow();
    return window && window->isActiveWindow();
}

void StatusItemMenuHost::makeMainWindowKey() {
    // Does nothing to an open window. A first opening may still be waiting for the icon's place,
    // so the window can be null afterwards.
    status_.showWindow();
    if (QWidget* window = status_.attachmentWindow()) {
        window->raise();
        window->activateWindow();
    }
}

bool StatusItemMenuHost::isDetailsWindowKey() const {
    // Creates the details window if the main one exists; null before that.
    KTDetailsWindow* details = status_.commentsController();
    return details && details->isKeyWindow();
}

bool StatusItemMenuHost::isDetailsWindowVisible() const {
    KTDetailsWindow* details = status_.commentsController();
    return details && details->isVisible();
}

void StatusItemMenuHost::showHideInfoPanel() {
    status_.showHideInfoPanel();
}

void StatusItemMenuHost::detailsDeleteButtonPressed() {
    if (KTDetailsWindow* details = status_.commentsController()) details->deleteButtonPressed();
}

void StatusItemMenuHost::beep() {
    QApplication::beep();
}
