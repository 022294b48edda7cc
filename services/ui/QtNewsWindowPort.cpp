#include "services/ui/QtNewsWindowPort.h"

#include <QApplication>
#include <QScreen>

QtNewsWindowPort::~QtNewsWindowPort() { delete window_.data(); }

void QtNewsWindowPort::openNewsWindow(ZKNewsCenter& center, std::optional<NewsAppearance>) {
    // The centre asks only while no window is visible; one still about is closed before the new
    // one marks the centre visible.
    if (window_) window_->close();
    auto* window = new ZKNewsWindowController(center, options_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QWidget* active = QApplication::activeWindow();
    QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}
