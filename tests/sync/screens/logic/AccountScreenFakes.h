#pragma once

#include "sync/screens/logic/GULoginViewControllerLogic.h"
#include "sync/screens/logic/GURegisterViewControllerLogic.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

// A user session that records each call ("login a@b.cd pw", "logout", ...) and holds each
// completion until the test finishes it.
class ScriptedSession : public ZKNetworkUserSessionProtocol {
  public:
    bool loggedIn = false;
    std::string email = "me@b.cd";
    std::string id = "account-1";
    std::string validPassword = "right";
    std::vector<std::string> calls;

    bool isLogin() const override { return loggedIn; }
    std::string loginEmail() const override { return loggedIn ? email : std::string(); }
    std::string loginHash() const override { return {}; }
    std::string accountId() const override { return loggedIn ? id : std::string(); }
    void resetPasswordWithEmail(const std::string& address, Completion completion) override;
    void logOut() override;
    void loginWithEmail(const std::string& address, const std::string& password,
                        Completion completion) override;
    void signUpWithEmail(const std::string& address, const std::string& userName, const std::string& password,
                         bool subscription, Completion completion) override;
    void changePasswordFrom(const std::string& oldPassword, const std::string& newPassword,
                            Completion completion) override;
    bool isPasswordValid(const std::string& password) override;
    void deleteAccountWithCompletion(Completion completion) override;
    void logIntoFile(const std::string&) override {}

    std::size_t pendingCount() const { return pending_.size(); }
    // Finishes the oldest pending request.
    void finish(bool success, const std::optional<ZKError>& error = std::nullopt);
    // The calls so far joined by "; ", then forgotten.
    std::string take();

  private:
    void hold(std::string call, Completion completion);
    std::deque<Completion> pending_;
};

std::string fieldName(GUField field);

// A screen that holds field texts and records what the logic did to it: "focus Password",
// "empty Confirm", "unfocus", "busy on", "button off", "pop", "root", "close", "signup", ...
template <class Port> class FakeScreen : public virtual Port {
  public:
    std::map<GUField, std::string> texts;
    std::vector<std::string> events;

    std::string text(GUField field) const override {
        auto found = texts.find(field);
        return found == texts.end() ? std::string() : found->second;
    }
    void emptyField(GUField field) override {
        texts[field].clear();
        events.push_back("empty " + fieldName(field));
    }
    void focusField(GUField field) override { events.push_back("focus " + fieldName(field)); }
    void clearFocus() override { events.push_back("unfocus"); }
    void setBusy(bool busy) override { events.push_back(busy ? "busy on" : "busy off"); }
    void setButtonEnabled(bool enabled) override { events.push_back(enabled ? "button on" : "button off"); }
    void popViewController() override { events.push_back("pop"); }
    void popToRootViewController() override { events.push_back("root"); }

    // The events so far joined by ", ", then forgotten.
    std::string take() {
        std::string joined;
        for (const std::string& event : events)
            joined += (joined.empty() ? "" : ", ") + event;
        events.clear();
        return joined;
    }
};

using FakePlainScreen = FakeScreen<ZKAuthorizationScreenPort>;

class FakeLoginScreen : public FakeScreen<GULoginScreenPort> {
  public:
    void openSignUp() override { events.push_back("signup"); }
    void openRestore() override { events.push_back("restore"); }
    void closeWindow() override { events.push_back("close"); }
    void didLogIn() override { events.push_back("logged in"); }
};

class FakeRegisterScreen : public FakeScreen<GURegisterScreenPort> {
  public:
    bool terms = true;
    bool subscription = false;
    bool isTermsOfUseAccepted() const override { return terms; }
    bool isSubscriptionWanted() const override { return subscription; }
};

// The messages (title, then message, " / "-joined when both) of the alerts shown so far.
class FakeAlertPort;
std::string alertTexts(const FakeAlertPort& alerts);

// A string of `units` UTF-16 units: `units / 2` characters outside the BMP, plus "p" when odd.
std::string utf16Units(std::size_t units);
