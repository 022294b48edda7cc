/*
 * Puts a sync account screen on a navigation stack by wrapping it in a stack controller. The
 * factory picks the screen by class name, gives it its data source and back image and hands it to
 * the wrapper, which passes view and appearance calls on to it. In the other direction, the
 * screen's push and pop requests go through the nested navigation object, which asks the wrapper
 * for its stack on each request and does nothing without one.
 */
#include "app/ui/KTAccountScreens.h"

#include "app/ui/ZKNavigationController.h"
#include "platform/desktop/ZKColors.h"
#include "sync/screens/GUChangePasswordViewController.h"
#include "sync/screens/GULoginViewController.h"
#include "sync/screens/GURegisterViewController.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The settings screen's back image: a small chevron pointing left.
QIcon backImage() {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(applicationRed(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The points span x 4 to 8 and y 2 to 10, so the round-capped stroke, reaching 0.8 beyond
    // them, stays inside the 12 by 12 pixmap.
    painter.drawPolyline(QPolygonF({QPointF(8, 2), QPointF(4, 6), QPointF(8, 10)}));
    return QIcon(pixmap);
}

constexpr unsigned kImageLeft = 2;

} // namespace

class KTAccountScreen::Navigation : public ZKAuthorizationNavigation {
  public:
    explicit Navigation(KTAccountScreen& owner) : owner_(owner) {}

    // The pushed screen gets a wrapper and navigation object of its own, so it can push further
    // screens the same way. Its data source and back image stay as the caller set them.
    void pushAuthorizationController(std::unique_ptr<ZKAuthorizationController> screen) override {
        if (ZKNavigationController* stack = owner_.navigationControler())
            stack->pushViewController(std::make_shared<KTAccountScreen>(std::move(screen)), true);
    }
    void popViewController() override {
        if (ZKNavigationController* stack = owner_.navigationControler()) stack->popViewController();
    }
    void popToRootViewController() override {
        if (ZKNavigationController* stack = owner_.navigationControler()) stack->popToRootViewController();
    }

  private:
    KTAccountScreen& owner_;
};

// `screen` must not be null. The screen keeps a plain pointer to navigation_, which is declared
// before screen_ and so is destroyed after it.
KTAccountScreen::KTAccountScreen(std::unique_ptr<ZKAuthorizationController> screen)
    : navigation_(std::make_unique<Navigation>(*this)), screen_(std::move(screen)) {
    screen_->setNavigation(navigation_.get());
}

// Defined here because deleting through the unique_ptr members needs both types complete.
KTAccountScreen::~KTAccountScreen() = default;

std::string KTAccountScreen::className() const {
    return screen_->className();
}

QWidget* KTAccountScreen::loadView() {
    return screen_->view();
}

void KTAccountScreen::zkViewControllerDidAppear() {
    screen_->viewDidAppear();
}

void KTAccountScreen::zkViewControllerWillDesappear() {
    // On a pop the screen going is still the top one; on a push the new one already is.
    ZKNavigationController* stack = navigationControler();
    // Without a stack the screen is told it is leaving, as on a pop.
    screen_->viewWillDisappear(!stack || stack->currentController() == this);
}

std::shared_ptr<KTAccountScreen> makeAccountScreen(const std::string& className,
                                                   ZKAuthorizationControllerDataSource& dataSource,
                                                   UserDefaults& defaults) {
    std::unique_ptr<ZKAuthorizationController> screen;
    if (className == "GULoginViewController")
        screen = std::make_unique<GULoginViewController>();
    else if (className == "GURegisterViewController")
        screen = std::make_unique<GURegisterViewController>();
    else if (className == "GUChangePasswordViewController")
        screen = std::make_unique<GUChangePasswordViewController>(defaults,
                                                                  dataSource.accountLinks().supportEmail);
    if (!screen) return nullptr;
    screen->setDataSource(&dataSource);
    screen->setBackButtonImage(backImage(), kImageLeft);
    return std::make_shared<KTAccountScreen>(std::move(screen));
}
