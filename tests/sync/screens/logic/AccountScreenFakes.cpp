/*
 * Stands in for the account service in the screen tests: each request is logged as text and its
 * completion waits in a queue until the test ends it with finish(). Calls that answer at once,
 * such as logOut and isPasswordValid, go to the same log but queue nothing. Tests compare the log
 * through take(), which also empties it, so each check covers what happened since the last one.
 */
#include "tests/sync/screens/logic/AccountScreenFakes.h"

#include "tests/support/FakeAlertPort.h"

#include <gtest/gtest.h>

void ScriptedSession::hold(std::string call, Completion completion) {
    calls.push_back(std::move(call));
    pending_.push_back(std::move(completion));
}

void ScriptedSession::resetPasswordWithEmail(const std::string& address, Completion completion) {
    hold("restore " + address, std::move(completion));
}

void ScriptedSession::logOut() {
    calls.push_back("logout");
    // finish() never sets this back to true, so a test that needs a logged-in session sets the
    // flag itself.
    loggedIn = false;
}

void ScriptedSession::loginWithEmail(const std::string& address, const std::string& password,
                                     Completion completion) {
    hold("login " + address + " " + password, std::move(completion));
}

void ScriptedSession::signUpWithEmail(const std::string& address, const std::string& userName,
                                      const std::string& password, bool subscription, Completion completion) {
    // The brackets keep a name of spaces visible in the log, as "[   ]".
    hold("signup " + address + " [" + userName + "] " + password + (subscription ? " news" : " no-news"),
         std::move(completion));
}

void ScriptedSession::changePasswordFrom(const std::string& oldPassword, const std::string& newPassword,
                                         Completion completion) {
    hold("change " + oldPassword + " " + newPassword, std::move(completion));
}

bool ScriptedSession::isPasswordValid(const std::string& password) {
    calls.push_back("check " + password);
    return loggedIn && password == validPassword;
}

void ScriptedSession::deleteAccountWithCompletion(Completion completion) {
    hold("delete", std::move(completion));
}

void ScriptedSession::finish(bool success, const std::optional<ZKError>& error) {
    if (pending_.empty()) {
        ADD_FAILURE() << "no request is waiting";
        return;
    }
    // Taken off the queue before it runs, so a completion that starts a new request queues it
    // behind the others.
    Completion completion = std::move(pending_.front());
    pending_.pop_front();
    completion(success, error);
}

std::string ScriptedSession::take() {
    std::string joined;
    for (const std::string& call : calls)
        joined += (joined.empty() ? "" : "; ") + call;
    calls.clear();
    return joined;
}

std::string fieldName(GUField field) {
    switch (field) {
    case GUField::Email:
        return "Email";
    case GUField::Password:
        return "Password";
    case GUField::Name:
        return "Name";
    case GUField::Confirm:
        return "Confirm";
    case GUField::OldPassword:
        return "OldPassword";
    case GUField::DeletionPassword:
        return "DeletionPassword";
    }
    return "?";
}

std::string alertTexts(const FakeAlertPort& alerts) {
    std::string joined;
    for (const AlertPort::Alert& alert : alerts.shown()) {
        std::string text = alert.title;
        // Empty parts are skipped, so an alert with only a message gives that message without a
        // stray " / ".
        for (const std::string* part : {&alert.message, &alert.informativeText})
            if (!part->empty()) text += (text.empty() ? "" : " / ") + *part;
        joined += (joined.empty() ? "" : " | ") + text;
    }
    return joined;
}

std::string utf16Units(std::size_t units) {
    std::string text;
    // Four UTF-8 bytes here make one character of two UTF-16 units: 251 gives 125 of them and a
    // "p".
    for (std::size_t i = 0; i < units / 2; ++i)
        text += "\xF0\x9F\x98\x80";
    if (units % 2) text += "p";
    return text;
}
