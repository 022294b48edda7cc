/*
 * Builds an application delegate over fake ports, with defaults kept in a plist of the fixture's
 * folder. The controller stays null until the delegate calls its factory.
 */
#pragma once

#include "platform/foundation/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/shell/AppDelegateFakes.h"

// An application delegate over the shell's fakes, its controller made on demand.
class AppDelegateFixture : public ShellFixture, public AppDelegatePortFakes {
  protected:
    AppDelegateFixture() : AppDelegatePortFakes(static_cast<ShellNeighbourFakes&>(*this)) {}

    // Must stay declared before the delegate, whose constructor receives it.
    UserDefaults defaults{folder.path() + "/defaults.plist"};
    AppDelegate delegate{ports(),
                         [this] {
                             controller = std::make_shared<KTRootController>(factories(), services());
                             return controller;
                         },
                         defaults};
};
