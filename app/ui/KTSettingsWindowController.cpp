#include "app/ui/KTSettingsWindowController.h"

#include "app/ui/KTAccountScreens.h"
#include "app/ui/KTSettingsViewController.h"
#include "platform/desktop/Localized.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <map>

class KTSettingsWindowController::Window : public QWidget {
  protected:
    void closeEvent(QCloseEvent* event) override {
        // The edit in progress ends (and is handled by its cell) before the window goes.
        if (QWidget* focused = focusWidget()) focused->clearFocus();
        QWidget::closeEvent(event);
    }
};

KTSettingsWindowController::KTSettingsWindowController(KTBaseViewControllerDataSource& dataSource,
                                                       KTSettingsScreenServices& services) {
    window_ = new Window;
    window_->resize(520, kHeight);
    setingsController_ = std::make_shared<KTSettingsViewController>(services);
    setingsController_->setDataSource(&dataSource);
    navigationController_ = std::make_unique<ZKNavigationController>(setingsController_);
    navigationController_->setDelegate(this);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigationController_->view());
    updateHeight();
}

KTSettingsWindowController::~KTSettingsWindowController() {
    // Replaced or let go, the window closes as if the user closed it: the edit in progress ends.
    if (window_) window_->close();
    navigationController_->setDelegate(nullptr);
    setingsController_->setDataSource(nullptr);
    if (window_) window_->setParent(nullptr);
    // The stack's view lives in the window: the stack goes first, the window after it.
    QPointer<QWidget> window = window_;
    navigationController_.reset();
    setingsController_.reset();
    delete window;
}

void KTSettingsWindowController::doLaunchAction(std::int64_t action) {
    setingsController_->doLaunchAction(action);
}

void KTSettingsWindowController::updateHeight() {
    // Not placed yet, there is no bottom edge to keep: the window manager places it.
    if (!window_->isVisible()) {
        window_->resize(window_->width(), kHeight);
        return navigationController_->navigationViewDIdResize();
    }
    const QRect frame = window_->geometry();
    window_->setGeometry(frame.x(), frame.bottom() + 1 - kHeight, frame.width(), kHeight);
    navigationController_->navigationViewDIdResize();
}

void KTSettingsWindowController::navigationControllerDidPresentController(ZKViewController* screen) {
    static const std::map<std::string, const char*> accountTitles{{"GURegisterViewController", "Sign Up"},
                                                                  {"GULoginViewController", "Login"},
                                                                  {"GUForgotPassword", "Restore password"}};
    if (dynamic_cast<KTSettingsViewController*>(screen))
        return window_->setWindowTitle(localized("Settings"));
    if (auto* account = dynamic_cast<KTAccountScreen*>(screen)) {
        const auto title = accountTitles.find(account->className());
        if (title != accountTitles.end()) window_->setWindowTitle(localized(title->second));
    }
}
