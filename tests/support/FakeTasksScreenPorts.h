#pragma once

#include "screens/logic/KTTasksViewPorts.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Recording fakes of the task list screen's ports.

// Lines of 20 points, 8.25 points per character (20 characters in the measuring width of 165);
// records every text measured.
class FakeTextMeasurer : public KTTextMeasurer {
  public:
    double heightOfText(const std::string& text, double width) const override {
        measured.push_back(text);
        return 20 * std::max(1.0, std::ceil(double(text.size()) * 8.25 / width));
    }
    mutable std::vector<std::string> measured;
};

class FakeUserSession : public KTUserSession {
  public:
    bool isLogin() const override { return loggedIn; }
    bool loggedIn = false;
};

class FakeSettingsWindowOpener : public KTSettingsWindowOpener {
  public:
    void openSettingsWithLaunchAction(int action) override { launchActions.push_back(action); }
    void closeSettingsWindow() override { ++closeCount; }
    std::vector<int> launchActions;
    int closeCount = 0;
};

// The navigation controller's side: records each call by name and answers the reorder question
// at once, or keeps the answer for the test to give later.
class FakeTasksViewDelegate : public KTTasksViewControllerDelegate {
  public:
    void taskViewStartPomodoroForTask(const std::string& taskId) override {
        calls.push_back("start " + taskId);
    }
    KTUserSession* getUserSessionProtocol() override { return &session; }
    void tasksViewControllerNeedSync() override { calls.push_back("sync"); }
    void tasksViewControllerTimerButtonDidPressed() override { calls.push_back("timer"); }
    void tasksViewControllerFilterButtonDidPressed() override { calls.push_back("filters"); }
    void tasksViewControllerShowHideDetails() override {
        detailsShown = !detailsShown;
        calls.push_back("details");
    }
    bool tasksViewControllerIsShowDetails() override { return detailsShown; }
    void tasksViewControllerUpdateDetails() override { ++updateDetailsCount; }
    void tasksViewControllerShouldReorderTasks(std::function<void(bool)> answer) override {
        if (holdReorderAnswer)
            heldReorderAnswer = std::move(answer);
        else
            answer(reorderAllowed);
    }

    FakeUserSession session;
    std::vector<std::string> calls;
    int updateDetailsCount = 0;
    bool detailsShown = false;
    bool reorderAllowed = true;
    bool holdReorderAnswer = false;
    std::function<void(bool)> heldReorderAnswer;
};
