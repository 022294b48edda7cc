/*
 * Answers the settings screen's questions by forwarding them to the application's live objects.
 * The model, the timer and the storage are fetched through controller_() at each call. The login
 * queries and logOut share session(), which may be null.
 */
#include "app/ui/KTSettingsWindowServices.h"

#include "app/model/NetworkSyncStorage.h"
#include "blocker/ZKAppWebsiteBlocker.h"
#include "services/ZKOmbrelyn.h"
#include "shell/KTRootController.h"
#include "shell/KTShellServices.h"
#include "timer/KTAudioPlayer.h"
#include "timer/KTPomodoroTimer.h"

#include <algorithm>

ZKAppWebsiteBlocker* KTSettingsWindowServices::blocker() {
    return ZKAppWebsiteBlocker::shared();
}

KTTasksListModel* KTSettingsWindowServices::tasksList() const {
    return controller_().tasksList();
}

KTAppSettings* KTSettingsWindowServices::appSettings() const {
    return controller_().settings();
}

// Only a NetworkSyncStorage has an engine to offer; for another storage, or none, the cast yields
// null and callers must check.
ZKNetworkUserSessionProtocol* KTSettingsWindowServices::session() const {
    auto* storage = dynamic_cast<NetworkSyncStorage*>(controller_().storage());
    return storage ? &storage->engine() : nullptr;
}

ZKAccountLinks KTSettingsWindowServices::accountLinks() const {
    return {ZKOmbrelyn::supportEmail(), ZKOmbrelyn::termOfUseURL().value_or(std::string()),
            ZKOmbrelyn::privacyPolicyURL().value_or(std::string())};
}

bool KTSettingsWindowServices::isLogin() const {
    const auto* account = session();
    return account && account->isLogin();
}

std::string KTSettingsWindowServices::loginEmail() const {
    const auto* account = session();
    return account ? account->loginEmail() : std::string();
}

void KTSettingsWindowServices::logOut() {
    if (ZKNetworkUserSessionProtocol* account = session()) account->logOut();
}

std::function<void()> KTSettingsWindowServices::skipOfCurrentInterval() {
    const auto timer = controller_().currentTimer();
    if (!timer || timer->completionState() == ZKTimerState::Idle) return nullptr;
    // The closure may run well after it was handed out, so it holds a mark, not the timer, and
    // skips only if the mark still matches the timer current by then. It captures this, so it must
    // not outlive the services.
    return [this, mark = KTRootController::markOf(timer)] {
        const auto current = controller_().currentTimer();
        if (mark.matches(current)) current->skip();
    };
}

void KTSettingsWindowServices::playSoundAtIndex(std::uint64_t index) {
    audio_.playSoundAtIndex(index);
}

std::string KTSettingsWindowServices::audioFileNameAtIndex(std::uint64_t index) const {
    // Clamped while still unsigned, so a huge index cannot turn negative in the cast: 5 stays 5,
    // 300 becomes 127.
    return KTAudioPlayer::keyForIndex(std::int64_t(std::min<std::uint64_t>(index, 127)));
}
