/*
 * Gives the account screens their request handling and their text helpers. beginRequest sets
 * `busy_` and wraps the screen's result in a completion; the session's answer clears that state
 * and reaches the result unless screenDidLeave has set `left_` meanwhile.
 */
#include "sync/screens/logic/ZKAuthorizationControllerLogic.h"

#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"

ZKAuthorizationControllerLogic::ZKAuthorizationControllerLogic(ZKAuthorizationScreenPort& screen,
                                                               SessionSource session)
    : screen_(screen), session_(std::move(session)) {}

void ZKAuthorizationControllerLogic::screenDidLeave() {
    // Nothing sets this back, so a logic whose screen has left stays silent for good.
    left_ = true;
    for (GUField field : secretFields())
        screen_.emptyField(field);
}

bool ZKAuthorizationControllerLogic::alertAndStillShown(const std::string& title,
                                                        const std::string& message) {
    // Taken before the alert, because `this` may be gone when it returns; `left_` is read only if
    // the token still locks.
    const std::weak_ptr<char> alive = aliveToken();
    showAlertWithTitle(title, message);
    return alive.lock() && !left_;
}

std::string ZKAuthorizationControllerLogic::describe(const ZKError& error) {
    return error.message.empty() ? error.domain : error.message;
}

std::string ZKAuthorizationControllerLogic::localized(const std::string& english) {
    return Bundle::main().localizedString(english);
}

std::string ZKAuthorizationControllerLogic::withArgument(const std::string& format,
                                                         const std::string& argument) {
    // With "Mail %@ now" and "a@b", `at` is 5 and the rest starts at 7, giving "Mail a@b now".
    const std::size_t at = format.find("%@");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + argument + format.substr(at + 2);
}

ZKNetworkUserSessionProtocol::Completion
ZKAuthorizationControllerLogic::beginRequest(bool indicator, bool disableButton, Result result) {
    if (busy_) return {};
    busy_ = true;
    if (disableButton) screen_.setButtonEnabled(false);
    if (indicator) screen_.setBusy(true);
    return [this, alive = aliveToken(), indicator, disableButton,
            result = std::move(result)](bool success, const std::optional<ZKError>& error) {
        if (!alive.lock() || !busy_) return;
        // Cleared before `result` runs, so the result may begin a new request. The indicator and
        // button are restored even if the screen has left.
        busy_ = false;
        if (indicator) screen_.setBusy(false);
        if (disableButton) screen_.setButtonEnabled(true);
        if (!left_) result(success, error);
    };
}
