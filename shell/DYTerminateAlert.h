#pragma once

#include "platform/foundation/UserDefaults.h"

#include <cstdint>
#include <functional>

// The question asked when the user quits while an interval runs, with a "Remember the answer"
// check box. The answer is remembered in the user defaults under "TerminateAlertRememberedAction"
// when the box is ticked and the answer is not Cancel; any other answer forgets it.
class DYTerminateAlert {
  public:
    enum Answer : std::int64_t {
        StopTimerAndQuit = 1000,
        QuitAndLeaveTimerRunning = 1001,
        Cancel = 1002,
    };

    // The remembered answer; -1 when none is.
    static std::int64_t rememberedAnswer(UserDefaults& defaults = UserDefaults::standard());
    // Asks through the shared alert port (Cancel at once when there is none), stores or forgets
    // the answer, then hands it to the completion.
    static void run(std::function<void(Answer)> completion,
                    UserDefaults& defaults = UserDefaults::standard());
    // Stores the answer when the box was ticked and it is not Cancel, else removes the key.
    static void rememberAnswer(Answer answer, bool remember,
                               UserDefaults& defaults = UserDefaults::standard());
};
