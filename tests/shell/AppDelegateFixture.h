#pragma once

#include "platform/foundation/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "tests/shell/ShellFixture.h"

// An application delegate over the shell's fakes, its controller made on demand.
class AppDelegateFixture : public ShellFixture {
  protected:
    RecordingStatusPresenter status{journal};
    FakeDeepLinkEntry links;
    FakeAutostart autostart{journal};
    FakeKeyValueStore keyValueStore{journal};
    FakeWidgetReload widgets{journal};
    ShellJournal bindings;
    FakeShortcutBinder shortcuts{bindings};
    UserDefaults defaults{folder.path() + "/defaults.plist"};
    AppDelegate delegate{{status, links, autostart, keyValueStore, application, widgets, maker, shortcuts},
                         [this] {
                             controller = std::make_shared<KTRootController>(factories(), services());
                             return controller;
                         },
                         defaults};
};
