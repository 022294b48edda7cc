/*
 * Offers the newsletter window, records the outcome in the user defaults and looks up the
 * account's full name. The window runs inside askWithCheck and calls back into subscribeNameEmail
 * or cancelSubscription, so a sign-up is handled while that call is still waiting.
 */
#include "services/ZKSubscription.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Workspace.h"
#include "util/StringHelpers.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr const char* kOfferedKey = "WAS";
constexpr const char* kSubscribedKey = "SS";
} // namespace

ZKSubscription::ZKSubscription(Environment environment)
    : environment_(std::move(environment)), defaults_(*environment_.defaults) {}

bool ZKSubscription::needToOfferSubscription() const {
    return !defaults_.boolForKey(kOfferedKey);
}

bool ZKSubscription::alreadySubscribed() const {
    return defaults_.boolForKey(kSubscribedKey);
}

bool ZKSubscription::askWithCheck(bool check) {
    if (asking_) return false;
    if (check && !needToOfferSubscription()) return false;
    // Being offline returns before the offer is recorded, so a checked ask can still show the
    // window another time.
    if (!checkReachabilityWithMessage(!check)) return false;
    asking_ = true;
    if (environment_.window) environment_.window->runSubscriptionWindow(*this, alreadySubscribed());
    asking_ = false;
    // Set however the window was closed: a user who declines is not offered it again by a checked
    // ask.
    defaults_.setBoolForKey(true, kOfferedKey);
    defaults_.synchronize();
    return true;
}

bool ZKSubscription::validateEmail(const std::string& email) {
    return StringHelpers::isValidEmail(email, 6);
}

void ZKSubscription::subscribeNameEmail(const std::optional<std::string>& name,
                                        const std::optional<std::string>& email) {
    if (!name || !email) return;
    if (environment_.signUp) environment_.signUp(*name, *email);
    cancelSubscription();
    defaults_.setBoolForKey(true, kSubscribedKey);
    defaults_.synchronize();
}

void ZKSubscription::cancelSubscription() {
    if (environment_.window) environment_.window->closeSubscriptionWindow();
}

std::string ZKSubscription::systemFullName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, hence the fixed size.
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return {};
    // pw_gecos points into the local buffer, so the text is copied. "Full Name,Room 3" gives "Full
    // Name"; without a comma, find returns npos and the whole text is kept.
    std::string gecos = found->pw_gecos;
    return gecos.substr(0, gecos.find(','));
}
