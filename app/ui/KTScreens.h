#pragma once

// Every screen and window the main window's shell reaches, as the calls it makes on them. The
// navigation controller, the status item and the menu commands know screens only through this
// header; a KTScreenFactory makes them.

#include "app/ui/ZKViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class KTNavigationController;
class QWidget;

// The task list screen, kept for the whole run.
class KTTasksScreen : public KTBaseViewController {
  public:
    // The sync indicator turns while a sync runs.
    virtual void setAnimateLoader(bool animate) = 0;
    virtual std::string searchString() const = 0;
    virtual void deleteButtonPressed() = 0;
    virtual void pasteFromBuffer() = 0;
    virtual std::optional<std::string> selectedTaskId() const = 0;
    // The details button shows whether the details window is open.
    virtual void updateTaskCardButton() = 0;
    virtual void setFocusToTable() = 0;
    // Marks the selected task done or not done; false when there is none to mark.
    virtual bool checkUncheckSelectedTask() = 0;
    virtual void addButtonDidPressed() = 0;
    virtual void selectTaskWithID(const std::string& id) = 0;
    virtual void setFocusToSearchField() = 0;
    virtual void syncButtonDidPressed() = 0;
};

// The timer screen, made anew at every push and released when it leaves the stack, which also
// ends its refresh.
class KTTimerScreen : public KTBaseViewController {
  public:
    virtual void reportsButtonDidPressed() = 0;
    virtual void settingsButtonDidPressed() = 0;
    virtual void createNewTask() = 0;
    virtual void doneButtonDidPressed() = 0;
};

// The task details window, hanging beside the main window.
class KTDetailsWindow {
  public:
    virtual ~KTDetailsWindow() = default;
    virtual bool isVisible() const = 0;
    // Whether it is the active window, the one taking the keys.
    virtual bool isKeyWindow() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // The task it shows; nullopt shows none.
    virtual void setTask(const std::optional<std::string>& taskId) = 0;
    // The window it hangs beside.
    virtual void setParentWindow(QWidget* window) = 0;
    virtual void deleteButtonPressed() = 0;
    // Ends text editing, storing what was typed.
    virtual void endEditing() = 0;
};

class KTScreenFactory {
  public:
    // The windows the timer screen's options menu opens.
    enum class Window { Reports, Settings, About };

    virtual ~KTScreenFactory() = default;
    // The filter panel, the stack's root.
    virtual std::shared_ptr<KTBaseViewController> makeFilterController(KTNavigationController& owner) = 0;
    virtual std::shared_ptr<KTTasksScreen> makeTasksViewController(KTNavigationController& owner) = 0;
    virtual std::shared_ptr<KTTimerScreen> makeTimerViewController(KTNavigationController& owner) = 0;
    virtual std::unique_ptr<KTDetailsWindow> makeCommentsViewController(KTNavigationController& owner) = 0;
    // Shows the window, one of each kind: an open one comes forward.
    virtual void showWindow(Window window) = 0;
    // A setting changed behind the open settings window (launch at startup reset after it failed).
    virtual void settingsDidChangeBehindTheWindow() {}
};
