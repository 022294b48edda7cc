#pragma once

#include "platform/foundation/ZKError.h"
#include "sync/ZKNetworkUserSessionProtocol.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The fields of the four account screens.
enum class GUField { Email, Password, Name, Confirm, OldPassword, DeletionPassword };

// The text movements that end an edit and that the screens act on.
inline constexpr int kReturnTextMovement = 16;
inline constexpr int kTabTextMovement = 17;

// What a logic drives on its screen. Texts are read from the fields at the moment of a request and
// handed on; no logic keeps one.
class ZKAuthorizationScreenPort {
  public:
    virtual ~ZKAuthorizationScreenPort() = default;
    virtual std::string text(GUField field) const = 0;
    // Empties the field and forgets what was typed in it (undo history too).
    virtual void emptyField(GUField field) = 0;
    virtual void focusField(GUField field) = 0;
    // No field keeps the keyboard focus.
    virtual void clearFocus() = 0;
    // The 50 x 50 busy indicator in the middle of the screen.
    virtual void setBusy(bool busy) = 0;
    virtual void setButtonEnabled(bool enabled) = 0;
    virtual void popViewController() = 0;
    virtual void popToRootViewController() = 0;
};

// The shared part of the account screens' logic. The user session is asked afresh for every
// request (null: nothing is sent). One request at a time: while one runs, every further submit
// does nothing. A completion that arrives after the logic died or its screen left the stack does
// nothing, and moves no screen.
class ZKAuthorizationControllerLogic {
  public:
    using SessionSource = std::function<ZKNetworkUserSessionProtocol*()>;

    // `screen` must outlive the logic.
    ZKAuthorizationControllerLogic(ZKAuthorizationScreenPort& screen, SessionSource session);
    virtual ~ZKAuthorizationControllerLogic() = default;
    ZKAuthorizationControllerLogic(const ZKAuthorizationControllerLogic&) = delete;
    ZKAuthorizationControllerLogic& operator=(const ZKAuthorizationControllerLogic&) = delete;

    ZKNetworkUserSessionProtocol* userSession() const { return session_ ? session_() : nullptr; }
    bool isBusy() const { return busy_; }
    bool hasLeft() const { return left_; }
    // The screen left the stack or its window closed: its secret fields are emptied and later
    // completions do nothing.
    void screenDidLeave();

    // Whether the screen takes that movement in that field; one it does not take is left to the
    // field's ordinary keys (Tab then follows the focus chain).
    virtual bool takesMovement(GUField, int) const { return true; }
    // A field ended editing with that movement.
    virtual void controlTextDidEndEditing(GUField field, int movement) = 0;

    // What an error says to the user: its description, or for the session's input checks (text in
    // the domain, no description) the domain.
    static std::string describe(const ZKError& error);
    // The text in the user's language.
    static std::string localized(const std::string& english);
    // `format` with its first "%@" replaced by `argument`; nothing else in either is read.
    static std::string withArgument(const std::string& format, const std::string& argument);

  protected:
    using Result = std::function<void(bool success, const std::optional<ZKError>& error)>;

    ZKAuthorizationScreenPort& screen() const { return screen_; }
    // The fields emptied when the screen leaves.
    virtual std::vector<GUField> secretFields() const = 0;
    // Marks a request running (with the busy indicator and a disabled button when asked) and
    // answers the completion to hand the session: it ends the request, then runs `result` while
    // the logic lives and its screen is shown. Null when a request already runs.
    ZKNetworkUserSessionProtocol::Completion beginRequest(bool indicator, bool disableButton, Result result);
    // Shows the simple alert, which returns once dismissed (timers run meanwhile): whether the logic
    // still lives and its screen is still shown, so that what follows may act on it.
    bool alertAndStillShown(const std::string& title, const std::string& message = {});
    // A weak token of this logic for callbacks that may outlive it.
    std::weak_ptr<char> aliveToken() const { return alive_; }

  private:
    ZKAuthorizationScreenPort& screen_;
    SessionSource session_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    bool busy_ = false;
    bool left_ = false;
};
