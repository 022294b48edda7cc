#pragma once

#include "controls/FocusedControlKeys.h"

#include <QKeySequence>
#include <QObject>
#include <memory>
#include <vector>

class KTNavigationController;
class QAction;
class QWidget;

// What the menu commands ask of the windows around the navigation controller; the status item in
// the running application.
class KTMenuHost {
  public:
    virtual ~KTMenuHost() = default;
    virtual bool isMainWindowKey() const = 0;
    // Opens the main window when it is closed, makes it key and brings it to the front.
    virtual void makeMainWindowKey() = 0;
    virtual bool isDetailsWindowKey() const = 0;
    virtual bool isDetailsWindowVisible() const = 0;
    // Opens or closes the task details window.
    virtual void showHideInfoPanel() = 0;
    virtual void detailsDeleteButtonPressed() = 0;
    // The refusal sound.
    virtual void beep() = 0;
};

// The application's menu commands: one QAction each, with Ctrl standing in for the command key.
// They act in every window of the application (each window takes them when it becomes active),
// except Space (start/pause or done) and Delete, which act only while the main window or the task
// details window is key; a text field with the focus keeps every key it types or edits with, and a
// focused button, check box, pop-up or date picker keeps Space.
// Each command routes through the navigation controller to the screen that is current, or beeps.
// Main thread only.
class KTMenuCommands : public QObject {
    Q_OBJECT

  public:
    // Both must outlive this object. Watches the application's window activations.
    KTMenuCommands(KTNavigationController& navigation, KTMenuHost& host, QObject* parent = nullptr);
    ~KTMenuCommands() override;

    // ---- The commands -------------------------------------------------------------------------
    // Space: the task list marks its selected task done or not; the timer screen in the key main
    // window runs the timer's one button. Otherwise a beep.
    void startPauseKeyPressed();
    // Ctrl+N
    void newTaskShortcut();
    // Ctrl+D
    void markCompletedShortcut();
    // Ctrl+Shift+D: the details of the selected task, switching to the task list first.
    void taskDetailsShortcut();
    // Ctrl+F
    void findShortcut();
    // Delete
    void deleteButtonPressed();
    // Ctrl+V
    void paste();
    // Ctrl+S
    void syncShortcut();
    // Ctrl+R
    void showReportsShortcut();
    // Ctrl+,
    void showPreferencesShortcut();
    // Ctrl+Q: the quit the options menu's Quit asks for.
    void quitShortcut();

    const std::vector<QAction*>& actions() const { return actions_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* addCommand(const char* name, const QKeySequence& keys, void (KTMenuCommands::*command)());
    bool isTasksScreenCurrent() const;
    // The timer screen is current and the main window key.
    bool isTimerScreenKey() const;
    void takeActions(QWidget* window);

    KTNavigationController& navigation_;
    KTMenuHost& host_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::vector<QAction*> actions_;
    // Space and Delete: enabled only while the main or details window is key.
    std::vector<QAction*> panelActions_;
    FocusedControlKeys controlKeys_;
};
