/*
 * Replaces the real screens in navigation tests: the fakes append a short text to a log instead of
 * doing any work. RecordingScreens makes them and passes each a reference to its own log, so
 * entries from different screens stay in the order in which they happened. Because the screens
 * hold that log by reference, the factory has to outlive any screen that may still be called. It
 * also keeps handles to what it made, through which a test sets a screen's answers or inspects its
 * state.
 */
#pragma once

#include "app/ui/KTScreens.h"

#include <QWidget>
#include <string>
#include <vector>

// Screens that write what they are asked to one log ("tasks.update", "timer.reports", ...).
using ScreenLog = std::vector<std::string>;

class RecordingFilterScreen : public KTBaseViewController {
  public:
    explicit RecordingFilterScreen(ScreenLog& log) : log_(log) {}
    void update() override { log_.push_back("filter.update"); }

  protected:
    QWidget* loadView() override { return new QWidget; }

  private:
    ScreenLog& log_;
};

class RecordingTasksScreen : public KTTasksScreen {
  public:
    explicit RecordingTasksScreen(ScreenLog& log) : log_(log) {}
    void update() override { log_.push_back("tasks.update"); }
    void setAnimateLoader(bool animate) override {
        log_.push_back(animate ? "tasks.loader" : "tasks.noLoader");
    }
    std::string searchString() const override { return search; }
    void deleteButtonPressed() override { log_.push_back("tasks.delete"); }
    void pasteFromBuffer() override { log_.push_back("tasks.paste"); }
    std::optional<std::string> selectedTaskId() const override { return selected; }
    void updateTaskCardButton() override { log_.push_back("tasks.cardButton"); }
    void setFocusToTable() override { log_.push_back("tasks.focusTable"); }
    // The request is logged whether or not there is a selection; only the answer depends on
    // hasSelection.
    bool checkUncheckSelectedTask() override {
        log_.push_back("tasks.check");
        return hasSelection;
    }
    void addButtonDidPressed() override { log_.push_back("tasks.add"); }
    void selectTaskWithID(const std::string& id) override { log_.push_back("tasks.select:" + id); }
    void setFocusToSearchField() override { log_.push_back("tasks.search"); }
    void syncButtonDidPressed() override { log_.push_back("tasks.sync"); }

    std::string search;
    std::optional<std::string> selected;
    // What checkUncheckSelectedTask answers.
    bool hasSelection = true;

  protected:
    QWidget* loadView() override { return new QWidget; }

  private:
    ScreenLog& log_;
};

class RecordingTimerScreen : public KTTimerScreen {
  public:
    explicit RecordingTimerScreen(ScreenLog& log) : log_(log) {}
    void update() override { log_.push_back("timer.update"); }
    void reportsButtonDidPressed() override { log_.push_back("timer.reports"); }
    void settingsButtonDidPressed() override { log_.push_back("timer.settings"); }
    void createNewTask() override { log_.push_back("timer.newTask"); }
    void doneButtonDidPressed() override { log_.push_back("timer.done"); }

  protected:
    QWidget* loadView() override { return new QWidget; }

  private:
    ScreenLog& log_;
};

// Visibility and key state are plain fields that a test can set directly. Only task changes are
// logged; the ends of editing are counted instead, and showing or hiding leaves no log entry.
class RecordingDetailsWindow : public KTDetailsWindow {
  public:
    explicit RecordingDetailsWindow(ScreenLog& log) : log_(log) {}
    bool isVisible() const override { return visible; }
    bool isKeyWindow() const override { return key; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    void setTask(const std::optional<std::string>& taskId) override {
        // Clearing the task is logged too, as "details.task:none".
        log_.push_back("details.task:" + taskId.value_or("none"));
    }
    void setParentWindow(QWidget*) override {}
    void deleteButtonPressed() override {}
    void endEditing() override { ++editingEnded; }

    bool visible = false;
    bool key = false;
    int editingEnded = 0;

  private:
    ScreenLog& log_;
};

class RecordingScreens : public KTScreenFactory {
  public:
    std::shared_ptr<KTBaseViewController> makeFilterController(KTNavigationController&) override {
        return std::make_shared<RecordingFilterScreen>(log);
    }
    std::shared_ptr<KTTasksScreen> makeTasksViewController(KTNavigationController&) override {
        auto made = std::make_shared<RecordingTasksScreen>(log);
        // The caller gets the ownership and only a raw pointer stays here, so it is valid only
        // while the screen is kept alive elsewhere. A second call moves it to the newer screen.
        tasks = made.get();
        return made;
    }
    std::shared_ptr<KTTimerScreen> makeTimerViewController(KTNavigationController& owner) override {
        // Screens from timerMaker are not recorded: lastTimer and timersMade stay as they were.
        if (timerMaker) return timerMaker->makeTimerViewController(owner);
        auto made = std::make_shared<RecordingTimerScreen>(log);
        // Held weakly, so a test can tell whether the timer screen has been destroyed without
        // keeping it alive itself.
        lastTimer = made;
        ++timersMade;
        return made;
    }
    std::unique_ptr<KTDetailsWindow> makeCommentsViewController(KTNavigationController&) override {
        auto made = std::make_unique<RecordingDetailsWindow>(log);
        // As with tasks, this pointer does not own the window and dangles once the owner lets it
        // go.
        details = made.get();
        return made;
    }
    void showWindow(Window window) override { windows.push_back(window); }

    ScreenLog log;
    std::vector<Window> windows;
    // Makes the timer screens instead when set.
    KTScreenFactory* timerMaker = nullptr;
    RecordingTasksScreen* tasks = nullptr;
    RecordingDetailsWindow* details = nullptr;
    std::weak_ptr<RecordingTimerScreen> lastTimer;
    int timersMade = 0;
};
