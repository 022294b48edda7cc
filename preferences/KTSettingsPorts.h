#pragma once

#include "tasks/KTWorkTypeEditorPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the settings screen's logic reaches outside the settings objects and the blocker. The
// window implements them with Qt; tests give recording fakes. Main thread only.

// The running timer, as far as a changed "Long break after" cares.
class KTSettingsTimerPort {
  public:
    virtual ~KTSettingsTimerPort() = default;
    // What "Skip interval" acts on, taken before the question: the interval under way now, running
    // or paused. Called later, it skips that interval the way the timer screen's skip does, or
    // does nothing once the timer holds another interval or none. None while the timer is idle.
    virtual std::function<void()> skipOfCurrentInterval() = 0;
};

// The end-of-interval sounds, for previews and for the names of sounds the lists do not hold.
class KTSoundPreviewPort {
  public:
    virtual ~KTSoundPreviewPort() = default;
    virtual void playSoundAtIndex(std::uint64_t index) = 0;
    virtual std::string audioFileNameAtIndex(std::uint64_t index) const = 0;
};

// The panel that picks applications to block. The completion runs once with the chosen programs'
// paths in the order the panel gives them, and never when the panel is cancelled.
class KTApplicationPickerPort {
  public:
    virtual ~KTApplicationPickerPort() = default;
    virtual void chooseApplications(std::function<void(std::vector<std::string> paths)> completion) = 0;
};

// The account screens pushed onto the settings window's stack, by class name
// ("GULoginViewController", "GURegisterViewController", "GUChangePasswordViewController").
class KTAccountScreensPort {
  public:
    virtual ~KTAccountScreensPort() = default;
    virtual void pushAccountScreen(const std::string& className) = 0;
};

// The account session as the account row sees it (the sync engine's session, adapted).
class KTSettingsSessionPort {
  public:
    virtual ~KTSettingsSessionPort() = default;
    virtual bool isLogin() const = 0;
    virtual std::string loginEmail() const = 0;
    virtual void logOut() = 0;
};

// The settings table as the logic drives it.
class KTSettingsTableView {
  public:
    virtual ~KTSettingsTableView() = default;
    // Makes every row's cell afresh from the logic's rows.
    virtual void reloadTable() = 0;
    // The text in the website field being typed; none when no row is being typed in.
    virtual std::optional<std::string> editingText() const = 0;
    // Makes the row being typed in editable and focused; puts `text` back (cursor at the end).
    virtual void resumeEditing(const std::optional<std::string>& text) = 0;
    // Ends an edit in progress in the field being typed (its end-of-typing report runs first).
    virtual void resignEditing() = 0;
    // Forgets the row being typed in.
    virtual void clearEditingCell() = 0;
};
