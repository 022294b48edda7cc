#include "tests/app/ui/NavigationFixture.h"

#include "app/ui/ZKNavigationController.h"

NavigationFixture::NavigationFixture() {
    ZKNavigationController::setTransitionDuration(0);
}

NavigationFixture::~NavigationFixture() {
    // The status item hands the controller's view back before the controller goes.
    status.reset();
    navigation.reset();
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
