#pragma once

#include "services/ZKRate.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <functional>

class QLabel;
class QPushButton;
class ZKRateButton;

// The rate prompt's window: "Love using …?", the message, "No, Thanks" and the rate button, on
// the prompt's colours in the current look, taken again when the look changes while it is open.
class ZKRateWindow : public QDialog {
    Q_OBJECT

  public:
    struct Colors {
        QColor background, text, button, buttonTitle;
        // The catalogue's "rate_window_…" colours with their coded defaults.
        static Colors named();
    };

    explicit ZKRateWindow(ZKRate& rate, QWidget* parent = nullptr);

    QLabel* titleField() const { return titleField_; }
    QLabel* descriptionField() const { return descriptionField_; }
    QPushButton* remindButton() const { return remindButton_; }
    ZKRateButton* rateButton() const { return rateButton_; }
    // Its frame, title bar included, centred on the screen of the main window (shown or not), else
    // on the primary screen. A window manager tells the frame's size only once the window is up:
    // the prompt is centred again then.
    void placeOver(const QWidget* mainWindow);

  protected:
    void moveEvent(QMoveEvent* event) override;

  private:
    void applyColors();
    void centreFrame();

    QPointer<QScreen> screen_;
    bool placedWithFrame_ = false;

    QLabel* titleField_;
    QLabel* descriptionField_;
    QPushButton* remindButton_;
    ZKRateButton* rateButton_;
};

// Runs the prompt application-modally; returns once it has closed.
class QtRatePrompt : public ZKRatePromptPort {
  public:
    // The application's main window, or null before it is made.
    void setMainWindow(std::function<QWidget*()> mainWindow) { mainWindow_ = std::move(mainWindow); }
    void runRatePrompt(ZKRate& rate) override;

  private:
    std::function<QWidget*()> mainWindow_;
};
