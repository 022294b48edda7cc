/*
 * Puts an icon in the system tray with a menu whose one action calls the given quit function.
 * install() builds icon and menu the first time and does nothing after that; remove() hides the
 * icon and keeps both objects.
 */
#include "QtTrayStatusPresenter.h"

#include "Localized.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// The idle icon: a plain ring, drawn so it needs no image file.
QIcon idleIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A tenth of the size, at least 1.5: 1.6 at 16 pixels, 6.4 at 64. The inset of one pen
        // width keeps the outer half of the stroke inside the pixmap.
        const qreal pen = qMax<qreal>(1.5, size / 10.0);
        painter.setPen(QPen(QColor(0x62, 0xC6, 0xA6), pen));
        painter.drawEllipse(QRectF(pen, pen, size - 2 * pen, size - 2 * pen));
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QtTrayStatusPresenter::QtTrayStatusPresenter(std::function<void()> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {}

QtTrayStatusPresenter::~QtTrayStatusPresenter() {
    // The icon goes before the menu it uses; setContextMenu() does not take ownership.
    delete tray_;
    delete menu_;
}

void QtTrayStatusPresenter::install() {
    if (tray_) return;
    menu_ = new QMenu;
    menu_->addAction(localized("Quit"), this, [this] {
        if (quit_) quit_();
    });
    tray_ = new QSystemTrayIcon(idleIcon(), this);
    tray_->setToolTip(QStringLiteral("Trellune Pro"));
    tray_->setContextMenu(menu_);
    tray_->show();
}

void QtTrayStatusPresenter::remove() {
    if (tray_) tray_->hide();
}
