// trellune-gallery [--grab file.png]: shows every control, light on the left, dark on the right.
// With --grab it draws each half with its appearance in force into the file and quits (works
// offscreen).
#include "platform/desktop/Appearance.h"
#include "platform/desktop/QtAlertPort.h"
#include "platform/desktop/QtScheduler.h"
#include "platform/desktop/ZKColors.h"
#include "tests/controls/gallery/GallerySection.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QWidget* buildPanel(Appearance::Mode mode) {
    Appearance::instance().setMode(mode);
    auto* panel = new QWidget;
    panel->setAutoFillBackground(true);
    // Qt's own widgets in the half take that appearance's palette, whichever one is in force.
    QPalette palette = Appearance::instance().palette();
    palette.setColor(QPalette::Window, colorNamed("main_back_color", Qt::white));
    palette.setColor(QPalette::WindowText, colorNamed("main_label_color", Qt::black));
    panel->setPalette(palette);
    auto* column = new QVBoxLayout(panel);
    column->addWidget(new QLabel(mode == Appearance::Mode::Dark ? "Dark" : "Light"));
    for (const GallerySection& section : gallerySections()) {
        auto* title = new QLabel(section.title);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        column->addWidget(title);
        column->addWidget(section.build());
    }
    column->addStretch();
    return panel;
}

// Both halves side by side, each drawn while its appearance is in force.
QImage grabHalves(QWidget* light, QWidget* dark) {
    Appearance::instance().setMode(Appearance::Mode::Light);
    const QImage left = light->grab().toImage();
    Appearance::instance().setMode(Appearance::Mode::Dark);
    const QImage right = dark->grab().toImage();
    Appearance::instance().setMode(Appearance::Mode::Light);
    QImage both(left.width() + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    return both;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtScheduler scheduler;
    Scheduler::setMain(&scheduler);
    QtAlertPort alerts;
    AlertPort::setShared(&alerts);

    auto* panels = new QWidget;
    auto* row = new QHBoxLayout(panels);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    QWidget* light = buildPanel(Appearance::Mode::Light);
    QWidget* dark = buildPanel(Appearance::Mode::Dark);
    row->addWidget(light);
    row->addWidget(dark);
    Appearance::instance().setMode(Appearance::Mode::Light);

    const QStringList arguments = app.arguments();
    const qsizetype grab = arguments.indexOf("--grab");
    if (grab >= 0 && grab + 1 < arguments.size()) {
        panels->adjustSize();
        const bool saved = grabHalves(light, dark).save(arguments[grab + 1]);
        delete panels;
        return saved ? 0 : 1;
    }
    QScrollArea window;
    window.setWindowTitle("Trellune controls");
    window.setWidget(panels);
    window.resize(1100, 800);
    window.show();
    return app.exec();
}
