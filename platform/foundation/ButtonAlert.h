#pragma once

#include "platform/foundation/AlertPort.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// An alert of further buttons and an optional cancel button, answered through two callbacks. Each
// alert carries its own callbacks, so alerts that overlap never take over each other's.
struct ButtonAlert {
    std::string title; // the window title; may be empty
    std::string message;
    std::string informativeText;
    AlertPort::Style style = AlertPort::Style::Warning;
    std::optional<std::string> cancelButtonTitle;
    std::vector<std::string> otherButtonTitles;

    // Receives the index of the pressed button among `otherButtonTitles`.
    using OnDismiss = std::function<void(int buttonIndex)>;
    using OnCancel = std::function<void()>;

    // The port's alert: the other titles in order, then the cancel title last. An alert without any
    // title gets one "OK" button, which dismisses with 0.
    AlertPort::Alert alert() const;
    // Shows the alert on the shared port now.
    void show(OnDismiss onDismiss, OnCancel onCancel) const;
    // Shows it now, or 0.1 s later on the main scheduler when not `synchronous`.
    void showSynchronous(bool synchronous, OnDismiss onDismiss, OnCancel onCancel) const;
};
