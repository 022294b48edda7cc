#pragma once

#include "app/ui/KTSettingsViewController.h"
#include "app/ui/KTSettingsWindowController.h"
#include "app/ui/ZKViewController.h"
#include "blocker/ZKAppWebsiteBlocker.h"
#include "controls/KTComboBox.h"
#include "platform/desktop/Appearance.h"
#include "settings/KTAppSettings.h"
#include "tests/support/BlockerOnFakes.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The settings window over a fresh settings object and the real blocker, on virtual time.
class SettingsWindowFixture : public ::testing::Test,
                              public KTSettingsScreenServices,
                              public KTBaseViewControllerDataSource,
                              public KTSettingsTimerPort,
                              public KTSoundPreviewPort,
                              public KTSettingsSessionPort {
  protected:
    SettingsWindowFixture() { settingsObject->setAppAppearance(0); }
    ~SettingsWindowFixture() override { Appearance::instance().setMode(Appearance::Mode::Light); }
    // A list's window shown just before the end still had its activation queued: delivered in the
    // next test, it took the keys from that test's window and, deleted, left no window active.
    // What this test's windows queued is delivered now, rows deleted later included.
    void TearDown() override {
        window.reset();
        for (int round = 0; round < 2; ++round) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    ZKAppWebsiteBlocker* blocker() override { return &blockerObject; }
    KTSettingsTimerPort* timer() override { return this; }
    KTSettingsSessionPort* userSession() override { return this; }
    bool isLogin() const override { return loggedIn; }
    std::string loginEmail() const override { return "<b>a&b@example.com</b>"; }
    void logOut() override { loggedIn = false; }
    KTSoundPreviewPort& sounds() override { return *this; }
    KTTasksListModel* tasksList() const override { return nullptr; }
    KTAppSettings* appSettings() const override { return settingsObject.get(); }
    std::function<void()> skipOfCurrentInterval() override {
        if (!interval) return nullptr;
        return [this, asked = *interval] {
            if (interval == asked) ++skips;
        };
    }
    void playSoundAtIndex(std::uint64_t index) override { previews.push_back(index); }
    std::string audioFileNameAtIndex(std::uint64_t) const override { return {}; }

    KTSettingsWindowController& open() {
        window = std::make_unique<KTSettingsWindowController>(*this, *this);
        window->window()->show();
        window->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window->window()));
        settle();
        return *window;
    }
    KTSettingsViewController& screen() { return window->setingsController(); }
    // Virtual time for the logic, then the event loop for the deleted rows and repaints.
    void settle() {
        scheduler.advance(0.2);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void showSection(int section) {
        screen().settingsLogic().didSelectSegment(section);
        settle();
    }
    // Polls the event loop until `done` holds, or fails after a generous deadline.
    template <typename F> bool eventually(F done) {
        QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // Closes `box`'s open list once its window's activation has come: arriving after the list had
    // closed, that activation went to the hidden list and left the settings window inactive, so
    // the next box focused never had the keyboard and its list never opened.
    void closeList(KTComboBox& box) {
        const QWindow* list = box.view()->window()->windowHandle();
        EXPECT_TRUE(eventually([list] { return QGuiApplication::focusWindow() == list; }));
        box.hidePopup();
        EXPECT_TRUE(eventually([this] {
            return !QApplication::activePopupWidget() && QApplication::activeWindow() == window->window();
        }));
    }
    QWidget* cell(const std::string& key) {
        QWidget* shown = screen().cellForKey(key);
        EXPECT_NE(shown, nullptr) << key;
        return shown;
    }
    // Presses the websites' add button and waits out the logic's delays: the new row's field.
    QLineEdit* addWebsiteRow() {
        showSection(3);
        cell("addWebsiteToBlock")->findChild<QToolButton*>("addButton")->click();
        settle();
        settle();
        QWidget* editing = screen().editingCellView();
        return editing ? editing->findChild<QLineEdit*>("websiteField") : nullptr;
    }
    bool enabled(const std::string& key) {
        for (QWidget* child : cell(key)->findChildren<QWidget*>())
            if (!qobject_cast<QLabel*>(child)) return child->isEnabled();
        return false;
    }

    FakeScheduler scheduler;
    FakeAlertPort alerts;
    BlockerOnFakes blockerParts{scheduler};
    ZKAppWebsiteBlocker& blockerObject = blockerParts.blocker;
    std::shared_ptr<KTAppSettings> settingsObject = ZKTreeItem::create<KTAppSettings>();
    std::unique_ptr<KTSettingsWindowController> window;
    bool loggedIn = false;
    std::optional<std::string> interval; // none: the timer is idle
    int skips = 0;
    std::vector<std::uint64_t> previews;
};
