/*
 * Turns keyboard shortcuts into calls on the navigation controller, its screens or the menu host.
 * One set of actions is built at construction and shared by the windows: an application-wide event
 * filter hands it to each window that becomes active, and at that moment also switches the Space
 * and Delete actions on or off. A triggered action runs its command, which picks the target from
 * the state at the time of the press. Commands that first slide to the task list finish in a
 * delayed call tied to `alive_`.
 */
#include "app/ui/KTMenuCommands.h"

#include "app/ui/KTNavigationController.h"
#include "shell/DelayedCall.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace {
// The slide to the task list ends before the details window or the search field is asked for.
constexpr double kAfterSlide = 0.3;
} // namespace

KTMenuCommands::KTMenuCommands(KTNavigationController& navigation, KTMenuHost& host, QObject* parent)
    : QObject(parent), navigation_(navigation), host_(host) {
    // addCommand also appends these two to actions_, so windows take them like the others; only
    // their enabled state is handled apart.
    panelActions_ = {addCommand("Start/Pause", Qt::Key_Space, &KTMenuCommands::startPauseKeyPressed),
                     addCommand("Delete", Qt::Key_Delete, &KTMenuCommands::deleteButtonPressed)};
    addCommand("New Task", Qt::CTRL | Qt::Key_N, &KTMenuCommands::newTaskShortcut);
    addCommand("Done", Qt::CTRL | Qt::Key_D, &KTMenuCommands::markCompletedShortcut);
    addCommand("Task Details", Qt::CTRL | Qt::SHIFT | Qt::Key_D, &KTMenuCommands::taskDetailsShortcut);
    addCommand("Find", Qt::CTRL | Qt::Key_F, &KTMenuCommands::findShortcut);
    addCommand("Paste", Qt::CTRL | Qt::Key_V, &KTMenuCommands::paste);
    addCommand("Synchronize", Qt::CTRL | Qt::Key_S, &KTMenuCommands::syncShortcut);
    addCommand("Reports", Qt::CTRL | Qt::Key_R, &KTMenuCommands::showReportsShortcut);
    addCommand("Preferences", Qt::CTRL | Qt::Key_Comma, &KTMenuCommands::showPreferencesShortcut);
    addCommand("Quit", Qt::CTRL | Qt::Key_Q, &KTMenuCommands::quitShortcut);
    qApp->installEventFilter(this);
    // Qt runs the filter installed last first, so controlKeys_ sees an event before this object
    // does.
    qApp->installEventFilter(&controlKeys_);
    // A window that is already active sends no new activation event, so it takes the actions now.
    if (QWidget* active = QApplication::activeWindow()) takeActions(active);
}

// The application object must still exist here.
KTMenuCommands::~KTMenuCommands() {
    qApp->removeEventFilter(&controlKeys_);
    qApp->removeEventFilter(this);
}

QAction* KTMenuCommands::addCommand(const char* name, const QKeySequence& keys,
                                    void (KTMenuCommands::*command)()) {
    auto* action = new QAction(QString::fromLatin1(name), this);
    action->setShortcut(keys);
    // A window shortcut fires only in an active window that holds the action, which is why
    // takeActions adds it to each one.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, command);
    actions_.push_back(action);
    return action;
}

bool KTMenuCommands::eventFilter(QObject* watched, QEvent* event) {
    // An application filter also sees events of objects that are not widgets, so the type is
    // checked before the cast. Child widgets get WindowActivate too, hence the isWindow test
    // below.
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) takeActions(widget);
    }
    return false;
}

void KTMenuCommands::takeActions(QWidget* window) {
    if (qobject_cast<QMenu*>(window)) return; // a menu would list the actions as its items
    for (QAction* action : actions_)
        if (!window->actions().contains(action)) window->addAction(action);
    // The actions are shared, so this state holds for all windows at once. A disabled action
    // leaves its key to the focused widget.
    const bool panelKey = host_.isMainWindowKey() || host_.isDetailsWindowKey();
    for (QAction* action : panelActions_)
        action->setEnabled(panelKey);
}

// The null test comes first because two null screens would compare equal.
bool KTMenuCommands::isTasksScreenCurrent() const {
    return navigation_.tasksViewController() &&
           navigation_.currentController() == navigation_.tasksViewController();
}

bool KTMenuCommands::isTimerScreenKey() const {
    return navigation_.timerViewController() && host_.isMainWindowKey();
}

// ---- The commands -----------------------------------------------------------------------------

void KTMenuCommands::startPauseKeyPressed() {
    // The task list is tried first, since isTimerScreenKey does not look at which screen is
    // current.
    if (isTasksScreenCurrent()) {
        if (!navigation_.tasksViewController()->checkUncheckSelectedTask()) host_.beep();
    } else if (isTimerScreenKey()) {
        navigation_.startTimer();
    } else {
        host_.beep();
    }
}

void KTMenuCommands::newTaskShortcut() {
    if (isTasksScreenCurrent())
        navigation_.tasksViewController()->addButtonDidPressed();
    else if (isTimerScreenKey())
        navigation_.timerViewController()->createNewTask();
    else
        host_.beep();
}

void KTMenuCommands::markCompletedShortcut() {
    if (isTimerScreenKey())
        navigation_.timerViewController()->doneButtonDidPressed();
    else
        host_.beep();
}

void KTMenuCommands::taskDetailsShortcut() {
    host_.makeMainWindowKey();
    // On the task list the key toggles the details window. From another screen it only opens it:
    // the delayed call skips the toggle when the window is already visible, as that would close
    // it.
    if (isTasksScreenCurrent()) return host_.showHideInfoPanel();
    // The task selected when the key was pressed, whatever the slide brings meanwhile.
    auto* list = navigation_.tasksList();
    const std::string taskId = list ? list->selectedTaskId() : std::string();
    navigation_.showTaskList();
    if (auto* tasks = navigation_.tasksViewController()) tasks->selectTaskWithID(taskId);
    postDelayedWhileAlive(alive_, kAfterSlide, [this] {
        if (!host_.isDetailsWindowVisible()) host_.showHideInfoPanel();
    });
}

void KTMenuCommands::findShortcut() {
    host_.makeMainWindowKey();
    if (isTasksScreenCurrent()) return navigation_.tasksViewController()->setFocusToSearchField();
    navigation_.showTaskList();
    // The screen is looked up when the call runs, 0.3 seconds later, and not captured now, since
    // it may have changed by then.
    postDelayedWhileAlive(alive_, kAfterSlide, [this] {
        if (auto* tasks = navigation_.tasksViewController()) tasks->setFocusToSearchField();
    });
}

void KTMenuCommands::deleteButtonPressed() {
    // With neither panel window key the Delete action is disabled, so the other branch needs no
    // beep.
    if (host_.isDetailsWindowKey())
        host_.detailsDeleteButtonPressed();
    else
        navigation_.deleteButtonPressed();
}

void KTMenuCommands::paste() {
    navigation_.pasteFromBuffer();
}

void KTMenuCommands::syncShortcut() {
    // The task list need not be current; without one the key does nothing, not even beep.
    if (auto* tasks = navigation_.tasksViewController()) tasks->syncButtonDidPressed();
}

void KTMenuCommands::showReportsShortcut() {
    navigation_.showReports();
}

void KTMenuCommands::showPreferencesShortcut() {
    navigation_.showPreferences();
}

void KTMenuCommands::quitShortcut() {
    // Goes through the navigation controller instead of ending the event loop here.
    navigation_.timerViewControllerQuit();
}
