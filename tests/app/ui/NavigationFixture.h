#pragma once

#include "app/ui/KTNavigationController.h"
#include "app/ui/QtStatusItem.h"
#include "platform/desktop/UserNotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/ui/RecordingScreens.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/RecordingDesktopNotifier.h"

#include <QImage>

// A navigation controller over the shell fixture's fake model and storage, with recording
// screens and a recording desktop notifier; slides take no time. The main window's owner is a
// stand-in whose window is shown while `shown` is set.
class NavigationFixture : public ShellFixture,
                          public KTNavigationControllerDataSource,
                          public KTNavigationControllerDelegate {
  protected:
    NavigationFixture();
    ~NavigationFixture() override;

    void makeNavigation(bool loaded = true);
    // A status item (not installed) that shows the navigation controller and owns its window.
    void makeStatusItem();
    // "filter,tasks,timer": the stack, bottom first.
    std::string stack() const;

    QWidget* attachmentWindow() override { return nullptr; }
    bool appIsActive() override { return shown; }
    void navigationControllerShowHideDetails() override { screens.log.push_back("host.showHideDetails"); }
    void navigationControllerHideDetails() override { screens.log.push_back("host.hideDetails"); }
    bool navigationControllerIsShowDetails() override { return false; }
    void navigationControllerUpdateDetails() override {}
    void applyAppearanceSettings() override { screens.log.push_back("host.appearance"); }

    bool shown = false;
    RecordingScreens screens;
    RecordingDesktopNotifier notifier;
    UserNotificationCenter notifications{notifier};
    std::shared_ptr<KTNavigationController> navigation;
    UserDefaults defaults{folder.path() + "/defaults.plist"};
    std::unique_ptr<QtStatusItem> status;
};

// Pixels differing by more than a small amount in any channel, as a share of all.
double differingShare(const QImage& a, const QImage& b);
