#pragma once

#include "shell/AppDelegate.h"
#include "tests/support/shell/ShellFakes.h"

// The application delegate's own ports as fakes recording into the neighbours' journal; the
// shortcut bindings keep a journal of their own.
struct AppDelegatePortFakes {
    explicit AppDelegatePortFakes(ShellNeighbourFakes& neighbours)
        : status{neighbours.journal}, autostart{neighbours.journal}, keyValueStore{neighbours.journal},
          widgets{neighbours.journal}, neighbours_(neighbours) {}

    // These fakes and the neighbours' application and maker services, as the delegate takes them.
    AppDelegate::Ports ports() {
        return {status,       links, autostart, keyValueStore, neighbours_.application, widgets,
                neighbours_.maker, shortcuts};
    }

    RecordingStatusPresenter status;
    FakeDeepLinkEntry links;
    FakeAutostart autostart;
    FakeKeyValueStore keyValueStore;
    FakeWidgetReload widgets;
    ShellJournal bindings;
    FakeShortcutBinder shortcuts{bindings};

  private:
    ShellNeighbourFakes& neighbours_;
};
