#pragma once

#include <functional>
#include <string>
#include <vector>

// How core code asks the user something: the UI implements it with real dialogs, tests with a
// recording fake. Questions are asynchronous: `show` returns at once and the completion runs on the
// main thread once a button was chosen. Only the simple alerts below are modal (`runModal`).
class AlertPort {
  public:
    enum class Style { Warning, Informational, Critical };

    struct Alert {
        std::string title;                // the dialog window's title; may be empty
        std::string message;              // the main, bold text
        std::string informativeText;      // the smaller text under it
        std::vector<std::string> buttons; // in the order they are offered; never empty when shown
        Style style = Style::Warning;
    };

    // Receives the index of the chosen button in `Alert::buttons`.
    using Completion = std::function<void(int buttonIndex)>;

    virtual ~AlertPort() = default;

    virtual void show(const Alert& alert, Completion completion) = 0;
    // Shows the alert and returns once it was dismissed. Timers and posted work keep running
    // meanwhile, so the caller checks afterwards that what it goes on with still holds.
    virtual void runModal(const Alert& alert) = 0;
    // The same with a check box under the message, unticked at first; the completion also learns
    // whether it was ticked. A port without check boxes shows the plain alert and reports it unticked.
    using CheckBoxCompletion = std::function<void(int buttonIndex, bool checked)>;
    virtual void showWithCheckBox(const Alert& alert, const std::string& checkBoxTitle,
                                  CheckBoxCompletion completion);
    // Whether the application is the active one; the simple alerts below appear only then.
    virtual bool isApplicationActive() const = 0;
    // The system's short warning sound, as when a control is already at its end.
    virtual void beep() = 0;

    // The port of this process; set once at start-up (and by each test). Null until then.
    static AlertPort* shared();
    static void setShared(AlertPort* port);
};

// An alert with one "OK" button whose main text is the title and whose informative text is the
// message, shown only while the application is active; nothing when both texts are empty. Modal:
// returns once the alert was dismissed.
void showAlertWithTitle(const std::string& title, const std::string& message);
// The same with the text as title and no message.
void showAlert(const std::string& message);
