#pragma once

#include "preferences/KTSettingsViewControllerLogic.h"
#include "settings/KTAppSettings.h"
#include "tests/support/BlockerOnFakes.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FakeSettingsTimer : public KTSettingsTimerPort {
  public:
    // Skips the interval named now if it is still the one under way.
    std::function<void()> skipOfCurrentInterval() override {
        if (!interval) return nullptr;
        return [this, asked = *interval] {
            if (interval != asked) return;
            ++skips;
            interval.reset();
        };
    }
    std::optional<std::string> interval; // none: idle
    int skips = 0;
};

class FakeSoundPreview : public KTSoundPreviewPort {
  public:
    void playSoundAtIndex(std::uint64_t index) override { played.push_back(index); }
    std::string audioFileNameAtIndex(std::uint64_t index) const override {
        return "sound " + std::to_string(index);
    }
    std::vector<std::uint64_t> played;
};

class FakeApplicationPicker : public KTApplicationPickerPort {
  public:
    void chooseApplications(std::function<void(std::vector<std::string>)> completion) override {
        pending = std::move(completion);
    }
    std::function<void(std::vector<std::string>)> pending;
};

class FakeWorkTypeEditor : public KTWorkTypeEditorPort {
  public:
    void openWorkType(const std::shared_ptr<KTWorkType>& workType, std::function<void(bool)> ended) override {
        shown = workType;
        end = std::move(ended);
    }
    // Closes it as the user would: saved or not.
    void close(bool saved) {
        auto ended = std::move(end);
        end = nullptr;
        shown.reset();
        if (ended) ended(saved);
    }
    std::shared_ptr<KTWorkType> shown;
    std::function<void(bool)> end;
};

class RecordingAccountScreens : public KTAccountScreensPort {
  public:
    void pushAccountScreen(const std::string& className) override { pushed.push_back(className); }
    std::vector<std::string> pushed;
};

class FakeSession : public KTSettingsSessionPort {
  public:
    bool isLogin() const override { return loggedIn; }
    std::string loginEmail() const override { return "a@example.com"; }
    void logOut() override { loggedIn = false; }
    bool loggedIn = false;
};

// A table that keeps a website row being typed as the real one does: the reload that shows the
// editing row gives it an empty field, the one without it drops the field.
class FakeSettingsTable : public KTSettingsTableView {
  public:
    explicit FakeSettingsTable(KTSettingsViewControllerLogic& logic) : logic_(logic) {}
    void reloadTable() override;
    std::optional<std::string> editingText() const override { return typing; }
    void resumeEditing(const std::optional<std::string>& text) override {
        ++resumed;
        if (text) typing = text;
    }
    void resignEditing() override {
        if (typing) logic_.blockItemCellViewDidEndEditing(true, *typing);
    }
    void clearEditingCell() override { typing.reset(); }

    std::optional<std::string> typing;
    int reloads = 0;
    int resumed = 0;

  private:
    KTSettingsViewControllerLogic& logic_;
};

// The settings screen's logic over a fresh settings object (shipped resource), the real blocker
// on its own defaults file, fake time, alerts and ports.
class SettingsScreenFixture : public testing::Test, public KTSettingsViewControllerLogicDataSource {
  protected:
    SettingsScreenFixture();
    ~SettingsScreenFixture() override;

    KTAppSettings* settings() override { return settingsObject.get(); }
    ZKAppWebsiteBlocker* blocker() override { return &blockerObject; }
    KTSettingsTimerPort* timer() override { return &timerPort; }
    KTSettingsSessionPort* userSession() override { return &session; }

    // The content of the row with that key in the current section; fails when there is none.
    KTSettingsCellContent cell(const std::string& key) const;
    // Lets the 0.1 s after a reload pass.
    void settle() { scheduler.advance(0.2); }

    TemporaryFolder folder;
    FakeScheduler scheduler;
    FakeAlertPort alerts;
    BlockerOnFakes blockerParts{scheduler};
    RecordingDesktopNotifier& notifier = blockerParts.notifier;
    ZKAppWebsiteBlocker& blockerObject = blockerParts.blocker;
    std::shared_ptr<KTAppSettings> settingsObject = ZKTreeItem::create<KTAppSettings>();
    FakeSettingsTimer timerPort;
    FakeSoundPreview sounds;
    FakeApplicationPicker picker;
    FakeWorkTypeEditor editor;
    RecordingAccountScreens accounts;
    FakeSession session;
    std::unique_ptr<KTSettingsViewControllerLogic> logic = std::make_unique<KTSettingsViewControllerLogic>(
        KTSettingsViewControllerLogic::Ports{alerts, scheduler, sounds, picker, editor, accounts});
    FakeSettingsTable table{*logic};
};
