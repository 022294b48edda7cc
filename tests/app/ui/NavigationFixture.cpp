/*
 * Builds a navigation controller over the recording screens, with slides set to zero duration, and
 * on request a status item that replaces the fixture as its data source and delegate.
 * makeNavigation has to run first, because makeStatusItem and stack both dereference the
 * controller it creates.
 */
#include "tests/app/ui/NavigationFixture.h"

#include "app/ui/ZKNavigationController.h"

#include <cstdlib>

NavigationFixture::NavigationFixture() {
    ZKNavigationController::setTransitionDuration(0);
}

NavigationFixture::~NavigationFixture() {
    // The status item hands the controller's view back before the controller goes.
    status.reset();
    navigation.reset();
    // The duration is set on the class rather than on one controller, so a 0 left here would carry
    // over into later tests.
    ZKNavigationController::setTransitionDuration(250);
}

void NavigationFixture::makeNavigation(bool loaded) {
    navigation = std::make_shared<KTNavigationController>(screens, notifications, factories(), services());
    navigation->setNavigationDataSource(this);
    navigation->setNavigationDelegate(this);
    navigation->firstConfigure();
    if (loaded) storage->reportUpdate();
}

void NavigationFixture::makeStatusItem() {
    status = std::make_unique<QtStatusItem>(screens, defaults);
    navigation->setNavigationDataSource(status.get());
    navigation->setNavigationDelegate(status.get());
    status->setNavigationController(navigation.get());
}

std::string NavigationFixture::stack() const {
    std::string names;
    for (const auto& screen : navigation->controllersArray()) {
        if (!names.empty()) names += ",";
        if (dynamic_cast<KTTimerScreen*>(screen.get()))
            names += "timer";
        else if (dynamic_cast<KTTasksScreen*>(screen.get()))
            names += "tasks";
        else
            names += "filter";
    }
    return names;
}

double differingShare(const QImage& a, const QImage& b) {
    // Images of different sizes count as wholly different, which also lets the loop read b at a's
    // coordinates.
    if (a.size() != b.size()) return 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // A difference of exactly 24 still counts as equal; 25 in one channel marks the pixel,
            // once however many channels differ.
            if (std::abs(p.red() - q.red()) > 24 || std::abs(p.green() - q.green()) > 24 ||
                std::abs(p.blue() - q.blue()) > 24 || std::abs(p.alpha() - q.alpha()) > 24)
                ++differing;
        }
    return double(differing) / (a.width() * a.height());
}
