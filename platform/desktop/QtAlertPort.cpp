#include "platform/desktop/QtAlertPort.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace {

QMessageBox::Icon iconFor(AlertPort::Style style) {
    switch (style) {
    case AlertPort::Style::Informational:
        return QMessageBox::Information;
    case AlertPort::Style::Critical:
        return QMessageBox::Critical;
    case AlertPort::Style::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// The box over the active window, with the alert's buttons (the first the default, the last the
// Escape button) and the check box when it has a title; not shown yet.
QMessageBox* makeBox(const AlertPort::Alert& alert, const std::string& checkBoxTitle) {
    QWidget* parent = QApplication::activeWindow();
    auto* box = new QMessageBox(parent);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setWindowTitle(QString::fromStdString(alert.title));
    box->setText(QString::fromStdString(alert.message));
    box->setInformativeText(QString::fromStdString(alert.informativeText));
    // Messages can carry titles and errors from data; Qt would render those as HTML. The
    // box's own setting leaves the informative text's label guessing.
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    box->setIcon(iconFor(alert.style));
    if (!checkBoxTitle.empty()) box->setCheckBox(new QCheckBox(QString::fromStdString(checkBoxTitle), box));
    QAbstractButton* first = nullptr;
    QAbstractButton* last = nullptr;
    for (const std::string& title : alert.buttons) {
        last = box->addButton(QString::fromStdString(title), QMessageBox::ActionRole);
        if (!first) first = last;
    }
    if (first) {
        box->setDefaultButton(static_cast<QPushButton*>(first));
        box->setEscapeButton(last);
    }
    return box;
}

} // namespace

void QtAlertPort::show(const Alert& alert, Completion completion) {
    showWithCheckBox(alert, {}, [completion = std::move(completion)](int index, bool) {
        if (completion) completion(index);
    });
}

void QtAlertPort::runModal(const Alert& alert) {
    const QPointer<QMessageBox> box = makeBox(alert, {});
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    // Gone already when its parent window went while it was up.
    delete box.data();
}

void QtAlertPort::showWithCheckBox(const Alert& alert, const std::string& checkBoxTitle,
                                   CheckBoxCompletion completion) {
    QMessageBox* box = makeBox(alert, checkBoxTitle);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QCheckBox* checkBox = box->checkBox();
    const QList<QAbstractButton*> buttons = box->buttons();

    auto answered = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [buttons, checkBox, completion, answered](QAbstractButton* clicked) {
                         *answered = true;
                         const bool checked = checkBox && checkBox->isChecked();
                         if (completion) completion(static_cast<int>(buttons.indexOf(clicked)), checked);
                     });
    // A box that goes with its parent window was never answered, and whoever asked would wait for
    // good: it answers as Escape would, once the deletion is over.
    const int escape = static_cast<int>(buttons.size()) - 1;
    QObject::connect(box, &QObject::destroyed, qApp, [completion, answered, escape] {
        if (*answered || !completion) return;
        *answered = true;
        QTimer::singleShot(0, qApp, [completion, escape] { completion(escape, false); });
    });
    box->open();
}

bool QtAlertPort::isApplicationActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtAlertPort::beep() {
    QApplication::beep();
}
