/*
 * Shows the rating request as a fixed-size modal dialog and passes the button pressed to ZKRate.
 * The dialog lives on the stack of runRatePrompt, whose exec call returns once it is closed. It is
 * centred before it is shown, then once more when the window frame's size is known. Colours are
 * looked up again whenever the appearance changes.
 */
#include "services/ui/QtRatePrompt.h"

#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "services/ui/ZKRateButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

ZKRateWindow::Colors ZKRateWindow::Colors::named() {
    return {colorNamed("rate_window_color", colorWithHEX(0xFAFAFA)),
            colorNamed("rate_window_text_color", colorWithHEX(0x666666)),
            colorNamed("rate_window_button_color", colorWithHEX(0xFB9088)),
            colorNamed("rate_window_button_title_color", colorWithHEX(0xFFFFFF))};
}

ZKRateWindow::ZKRateWindow(ZKRate& rate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), titleField_(new QLabel(this)),
      descriptionField_(new QLabel(this)), remindButton_(new QPushButton(this)), rateButton_(new ZKRateButton(this)) {
    setWindowTitle(QString());
    setModal(true);
    setFixedSize(400, 210);
    setAutoFillBackground(true);

    // The title contains the application's name; plain text keeps QLabel from reading markup in
    // it.
    titleField_->setTextFormat(Qt::PlainText);
    titleField_->setText(QString::fromStdString(rate.messageTitle()));
    titleField_->setFont(systemFont(20));
    titleField_->setAlignment(Qt::AlignCenter);
    descriptionField_->setTextFormat(Qt::PlainText);
    descriptionField_->setText(localized(ZKRate::message()));
    descriptionField_->setFont(systemFont(14));
    descriptionField_->setAlignment(Qt::AlignCenter);

    remindButton_->setText(localized(ZKRate::remindButtonLabel()));
    remindButton_->setFlat(true);
    remindButton_->setFont(systemFont(14));
    rateButton_->setText(localized(ZKRate::rateButtonLabel()));
    rateButton_->setFont(systemFont(15));
    for (QPushButton* button : {remindButton_, static_cast<QPushButton*>(rateButton_)}) {
        button->setFixedSize(150, 36);
        // Buttons in a QDialog are auto-default, so Enter could otherwise press one of them.
        button->setAutoDefault(false);
    }
    // `rate` is captured by reference and must outlive the window. Each button reports before
    // accept() ends the dialog, so ZKRate has the answer when exec returns. Closing from the title
    // bar calls neither selector.
    connect(remindButton_, &QPushButton::clicked, this, [this, &rate] {
        rate.leftButtonSelector();
        accept();
    });
    connect(rateButton_, &QPushButton::clicked, this, [this, &rate] {
        rate.rightButtonSelector();
        accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(remindButton_);
    buttons->addSpacing(16);
    buttons->addWidget(rateButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 24, 20, 24);
    layout->setSpacing(12);
    layout->addWidget(titleField_);
    layout->addWidget(descriptionField_);
    layout->addStretch();
    layout->addLayout(buttons);
    applyColors();
    connect(&Appearance::instance(), &Appearance::changed, this, &ZKRateWindow::applyColors);
}

void ZKRateWindow::applyColors() {
    const Colors colors = Colors::named();
    setPaletteColor(this, QPalette::Window, colors.background);
    for (QLabel* field : {titleField_, descriptionField_})
        setPaletteColor(field, QPalette::WindowText, colors.text);
    setPaletteColor(remindButton_, QPalette::ButtonText, colors.text);
    rateButton_->setButtonColor(colors.button);
    rateButton_->setTitleColor(colors.buttonTitle);
}

void ZKRateWindow::placeOver(const QWidget* mainWindow) {
    screen_ = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
    // Lets the next move event that knows the frame correct the position.
    placedWithFrame_ = false;
    centreFrame();
}

void ZKRateWindow::centreFrame() {
    if (!screen_) return;
    // A top-level window's position is its frame's.
    QRect frame = frameGeometry();
    frame.moveCenter(screen_->availableGeometry().center());
    move(frame.topLeft());
}

void ZKRateWindow::moveEvent(QMoveEvent* event) {
    // Before the window system adds a frame, frameGeometry equals geometry and the centring
    // ignores the title bar. With a title bar of 30 pixels the frame is 240 high instead of 210,
    // so the second centring moves the window up by about 15.
    QDialog::moveEvent(event);
    // Once: a later move is the user's.
    if (placedWithFrame_ || !screen_ || frameGeometry() == geometry()) return;
    // Set before centreFrame, whose move can bring another move event here.
    placedWithFrame_ = true;
    centreFrame();
}

void QtRatePrompt::runRatePrompt(ZKRate& rate) {
    ZKRateWindow window(rate);
    // Without a main window the primary screen is used.
    window.placeOver(mainWindow_ ? mainWindow_() : nullptr);
    window.setWindowModality(Qt::ApplicationModal);
    window.exec();
}
