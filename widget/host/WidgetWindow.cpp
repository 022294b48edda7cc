/*
 * Hosts the plug-in's view in a small desktop window and tells a drag from a click. A press
 * records where the pointer and window were, moves past the drag threshold shift the window, and a
 * release without a drag passes the shown entry's link to the opener. The free function at the end
 * delivers such a link to the app, starting it if needed.
 */
#include "widget/host/WidgetWindow.h"

#include "app/InstanceChannel.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cstdio>

WidgetWindow::WidgetWindow(WidgetPlugin& plugin, LinkOpener opener)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint), plugin_(plugin),
      view_(plugin.createEntryView(this)), opener_(std::move(opener)) {
    setWindowTitle(QStringLiteral("Trellune Pro"));
    setFixedSize(view_->size());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The view takes no clicks of its own: the whole window is one target.
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WidgetWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    // Moves are measured from this fixed start, not added up step by step, so the window keeps its
    // offset to the pointer.
    pressWindow_ = pos();
}

void WidgetWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPoint moved = event->globalPosition().toPoint() - pressGlobal_;
    // The threshold counts only until the drag begins; after that, small moves near the press
    // point are followed too.
    if (!dragging_ && moved.manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    move(pressWindow_ + moved);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // `dragging_` stays set until the next press clears it, so a drag that ends where it began
    // still opens nothing.
    if (dragging_) return;
    // The link of what the user saw when they clicked.
    const std::string link = plugin_.linkOfShownEntry(view_);
    if (!link.empty() && opener_) opener_(link);
}

void openLinkInApp(const std::string& link) {
    if (InstanceChannel::handOver({link})) return;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/trellune-pro");
    const QString program = QFileInfo(beside).isExecutable()
                                ? beside
                                : QStandardPaths::findExecutable(QStringLiteral("trellune-pro"));
    // Started detached, so the app does not end with the widget.
    if (program.isEmpty() || !QProcess::startDetached(program, {QString::fromStdString(link)}))
        std::fprintf(stderr, "trellune-widget: cannot start trellune-pro for %s\n", link.c_str());
}
