#include "app/ui/KTAppScreens.h"

#include "app/model/KTAppModel.h"
#include "app/ui/KTNavigationController.h"
#include "app/ui/KTSettingsWindowController.h"
#include "app/ui/KTSettingsWindowServices.h"
#include "app/ui/KTWorkTypeEditorWindow.h"
#include "controls/ScreenFit.h"
#include "controls/Tetherpane.h"
#include "platform/desktop/Localized.h"
#include "platform/foundation/Scheduler.h"
#include "reports/KTReportsWindowController.h"
#include "screens/CommentsViewController.h"
#include "screens/HVFilterController.h"
#include "screens/HVFilterControllerDelegate.h"
#include "screens/KTEditePomodorosCount.h"
#include "screens/KTTasksViewController.h"
#include "screens/KTTimerViewController.h"
#include "screens/logic/HVFilterControllerDataSource.h"
#include "services/ZKNewsCenter.h"
#include "shell/KTSyncStorage.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTasksList.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

constexpr double kFollowInterval = 0.5;

// Whether a question is open on the window. A window that goes takes its question along, answered
// as Escape would (the merge question's Escape logs out): it stays until the user answered.
bool asks(const QWidget* window) {
    for (const QMessageBox* box : window->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
        if (box->isVisible()) return true;
    return false;
}

// The filter panel as the stack's root. It edits the real task list's filter, looked up afresh on
// every call, but only while the navigation controller is its data source: the panel is made while
// the controller is still being built, and the controller clears its data source before it goes.
class FilterScreen : public KTBaseViewController,
                     private HVFilterControllerDataSource,
                     private HVFilterControllerDelegate {
  public:
    FilterScreen(KTNavigationController& owner, KTAppModel& model) : owner_(owner), model_(model) {}
    ~FilterScreen() override {
        if (panel_) {
            panel_->setDataSource(nullptr);
            panel_->setDelegate(nullptr);
        }
    }

    void update() override {
        auto& panel = static_cast<HVFilterController&>(*view());
        HVFilterControllerDataSource* wanted = dataSource() ? this : nullptr;
        if (panel.dataSource() != wanted) panel.setDataSource(wanted);
        panel.update();
    }

  protected:
    QWidget* loadView() override {
        panel_ = new HVFilterController;
        panel_->setDelegate(this);
        return panel_;
    }

  private:
    std::shared_ptr<HVMutableTagsContainerProtocol> filterControllerGetFilter() override {
        return model_.filterObject();
    }
    void filterControllerBackButtonDidPress(HVFilterController&) override {
        owner_.filterControllerBackButtonDidPress();
    }

    KTNavigationController& owner_;
    KTAppModel& model_;
    QPointer<HVFilterController> panel_;
};

// The task list screen in the stack: the widget is its view, reading the persisted task list
// through the model seam (afresh on every call, since a load replaces it) and answered by the
// navigation controller. The account's session is the navigation controller's sync storage.
class TasksScreen : public KTTasksScreen,
                    private KTTasksViewDataSource,
                    private KTTasksViewControllerDelegate,
                    private KTUserSession {
  public:
    TasksScreen(KTNavigationController& owner, KTAppModel& model, KTSettingsWindowOpener& settingsOpener)
        : owner_(owner), model_(model), settingsOpener_(settingsOpener) {}
    ~TasksScreen() override { letGo(); }

    void update() override {
        // The owner clears the data source before it goes: the widget lets go of us too.
        if (!dataSource()) return letGo();
        screen().update();
    }
    void zkViewControllerWillAppear() override { screen().zkViewControllerWillAppear(); }
    void zkViewControllerDidAppear() override { screen().zkViewControllerDidAppear(); }
    void zkViewControllerWillDesappear() override { screen().zkViewControllerWillDesappear(); }
    void setAnimateLoader(bool animate) override { screen().logic().setAnimateLoader(animate); }
    std::string searchString() const override {
        return screen_ ? screen_->logic().searchString() : std::string();
    }
    void deleteButtonPressed() override { screen().logic().deleteButtonPressed(); }
    void pasteFromBuffer() override { screen().logic().pasteFromBuffer(); }
    std::optional<std::string> selectedTaskId() const override {
        return screen_ ? screen_->logic().selectedTaskId() : std::nullopt;
    }
    void updateTaskCardButton() override { screen().tasksViewButtonsChanged(); }
    void setFocusToTable() override { screen().setFocusToTable(); }
    bool checkUncheckSelectedTask() override { return screen().logic().checkUncheckSelectedTask(); }
    void addButtonDidPressed() override { screen().logic().addButtonDidPressed(); }
    void selectTaskWithID(const std::string& id) override { screen().logic().selectTaskWithID(id); }
    void setFocusToSearchField() override { screen().setFocusToSearchField(); }
    void syncButtonDidPressed() override { screen().logic().syncButtonDidPressed(); }

  protected:
    QWidget* loadView() override {
        auto* screen = new KTTasksViewController(settingsOpener_);
        screen->setDataSource(this);
        screen->setDelegate(this);
        // The task list is looked up afresh on each call: a load replaces it.
        KTAppModel* model = &model_;
        screen->setCountPopoverContentFactory(
            KTEditePomodorosCount::factory([model](const std::string& id) -> std::shared_ptr<KTTask> {
                const auto list = model->tasksList();
                return list ? list->taskByID(id) : nullptr;
            }));
        screen_ = screen;
        return screen;
    }

  private:
    KTTasksViewController& screen() { return static_cast<KTTasksViewController&>(*view()); }
    void letGo() {
        if (!screen_) return;
        screen_->setDataSource(nullptr);
        screen_->setDelegate(nullptr);
    }

    // KTTasksViewDataSource
    KTTasksList* tasksList() override { return model_.tasksList().get(); }
    KTAppSettings* appSettings() override { return owner_.appSettings(); }

    // KTTasksViewControllerDelegate
    void taskViewStartPomodoroForTask(const std::string& taskId) override {
        owner_.taskViewStartPomodoroForTask(taskId);
    }
    KTUserSession* getUserSessionProtocol() override { return this; }
    void tasksViewControllerNeedSync() override { owner_.tasksViewControllerNeedSync(); }
    void tasksViewControllerTimerButtonDidPressed() override {
        owner_.tasksViewControllerTimerButtonDidPressed();
    }
    void tasksViewControllerFilterButtonDidPressed() override {
        owner_.tasksViewControllerFilterButtonDidPressed();
    }
    void tasksViewControllerShowHideDetails() override { owner_.tasksViewControllerShowHideDetails(); }
    bool tasksViewControllerIsShowDetails() override { return owner_.tasksViewControllerIsShowDetails(); }
    void tasksViewControllerUpdateDetails() override { owner_.tasksViewControllerUpdateDetails(); }
    void tasksViewControllerShouldReorderTasks(std::function<void(bool)> answer) override {
        owner_.tasksViewControllerShouldReorderTasks(std::move(answer));
    }

    // KTUserSession: asked afresh, since a login or logout may come between two presses.
    bool isLogin() const override {
        const KTSyncStorage* storage = owner_.storage();
        return storage && storage->isLogin();
    }

    KTNavigationController& owner_;
    KTAppModel& model_;
    KTSettingsWindowOpener& settingsOpener_;
    QPointer<KTTasksViewController> screen_;
};

// The timer screen in the stack: the screen widget is its view, made on first use, answered and
// driven by the navigation controller.
class TimerScreen : public KTTimerScreen, private ZKNewsCenterDelegate {
  public:
    explicit TimerScreen(KTNavigationController& owner) : owner_(owner) {}
    ~TimerScreen() override {
        if (ZKNewsCenter* center = ZKNewsCenter::instance()) center->removeDelegate(this);
    }

    void update() override {
        // The owner clears the data source before it goes: the widget lets go of it too.
        if (!dataSource()) {
            screen().setDelegate(nullptr);
            screen().setDataSource(nullptr);
            return;
        }
        screen().updateContent();
    }
    void zkViewControllerWillAppear() override { screen().zkViewControllerWillAppear(); }
    void zkViewControllerDidAppear() override { screen().zkViewControllerDidAppear(); }
    void zkViewControllerWillDesappear() override { screen().zkViewControllerWillDesappear(); }
    void reportsButtonDidPressed() override { screen().reportsButtonDidPressed(); }
    void settingsButtonDidPressed() override { screen().settingsButtonDidPressed(); }
    void createNewTask() override { screen().createNewTask(); }
    void doneButtonDidPressed() override { screen().doneButtonDidPressed(); }

  protected:
    QWidget* loadView() override {
        auto* screen = new KTTimerViewController;
        screen->setDelegate(&owner_);
        screen->setDataSource(&owner_);
        // The news badge follows the news centre.
        if (ZKNewsCenter* center = ZKNewsCenter::instance()) center->addDelegate(this);
        return screen;
    }

  private:
    void newsCenterDidChangeNeedShowBadgeState(ZKNewsCenter&, bool) override { screen().updateNewsBtnState(); }
    KTTimerViewController& screen() { return static_cast<KTTimerViewController&>(*view()); }

    KTNavigationController& owner_;
};

// The task details window beside the main window. The shell names tasks by id: each is looked up
// in the task list of the moment (a load replaces it).
class DetailsWindow : public KTDetailsWindow {
  public:
    DetailsWindow(KTNavigationController& owner, KTAppModel& model) : model_(model) {
        KTNavigationController* navigation = &owner;
        details_.setSettingsSource([navigation] { return navigation->appSettings(); });
        details_.setWorkTypeEditor(&workTypeEditor_);
        // A tab changed the task: the list and the screen on top show it.
        details_.onDidUpdateDetails = [navigation] {
            navigation->updateTaskList();
            navigation->updateCurrentController();
        };
    }

    bool isVisible() const override { return details_.isVisible(); }
    bool isKeyWindow() const override {
        auto* window = const_cast<CommentsViewController&>(details_).window();
        return window && window->isActiveWindow();
    }
    void show() override { details_.show(); }
    void hide() override { details_.hide(); }
    void setTask(const std::optional<std::string>& taskId) override {
        const auto list = model_.tasksList();
        details_.setTask(taskId && list ? list->taskByID(*taskId) : nullptr);
    }
    void setParentWindow(QWidget* window) override { details_.setParentWindow(window); }
    void deleteButtonPressed() override { details_.deleteButtonPressed(); }
    void endEditing() override { details_.endEditing(); }

  private:
    KTAppModel& model_;
    // "Add Work Type" in the details opens the settings' editor over the details window.
    KTWorkTypeEditorWindow workTypeEditor_{[this] { return static_cast<QWidget*>(details_.window()); }};
    CommentsViewController details_;
};

} // namespace

std::shared_ptr<KTBaseViewController> KTAppScreens::makeFilterController(KTNavigationController& owner) {
    return std::make_shared<FilterScreen>(owner, model_);
}

std::shared_ptr<KTTasksScreen> KTAppScreens::makeTasksViewController(KTNavigationController& owner) {
    return std::make_shared<TasksScreen>(owner, model_, *this);
}

std::shared_ptr<KTTimerScreen> KTAppScreens::makeTimerViewController(KTNavigationController& owner) {
    return std::make_shared<TimerScreen>(owner);
}

std::unique_ptr<KTDetailsWindow> KTAppScreens::makeCommentsViewController(KTNavigationController& owner) {
    return std::make_unique<DetailsWindow>(owner, model_);
}

KTAppScreens::~KTAppScreens() {
    settingsWindow_.reset();
    for (auto& [kind, window] : windows_)
        delete window;
}

void KTAppScreens::setSettingsServices(KTSettingsWindowServices* services) {
    settingsWindow_.reset();
    settingsServices_ = services;
}

void KTAppScreens::openSettingsWindow(std::optional<int> launchAction) {
    closeWindowsOtherThan(Window::Settings);
    if (!settingsWindowAsks()) {
        settingsWindow_.reset();
        settingsWindow_ =
            std::make_unique<KTSettingsWindowController>(*settingsServices_, *settingsServices_);
        if (launchAction) settingsWindow_->doLaunchAction(*launchAction);
    }
    QWidget* window = settingsWindow_->window();
    window->setMinimumSize(window->size());
    window->show();
    window->raise();
    window->activateWindow();
}

void KTAppScreens::openSettingsWithLaunchAction(int action) {
    if (settingsServices_) openSettingsWindow(action);
    else showWindow(Window::Settings);
    settingsLaunchAction_ = action;
}

std::optional<int> KTAppScreens::settingsLaunchAction() const {
    QWidget* shown = nullptr;
    if (settingsWindow_) shown = settingsWindow_->window();
    else if (const auto window = windows_.find(Window::Settings); window != windows_.end()) shown = window->second;
    return shown && shown->isVisible() ? settingsLaunchAction_ : std::nullopt;
}

void KTAppScreens::closeSettingsWindow() {
    const bool openedHere = settingsLaunchAction().has_value();
    settingsLaunchAction_.reset();
    if (!openedHere || settingsWindowAsks()) return;
    if (settingsWindow_) settingsWindow_.reset();
    else windows_[Window::Settings]->close();
}

bool KTAppScreens::settingsWindowAsks() const {
    return settingsWindow_ && asks(settingsWindow_->window());
}

void KTAppScreens::showWindow(Window window) {
    if (window == Window::Settings && settingsServices_) {
        settingsLaunchAction_.reset();
        return openSettingsWindow(std::nullopt);
    }
    static const std::map<Window, const char*> titles{
        {Window::Reports, "Reports"}, {Window::Settings, "Settings"}, {Window::About, "About"}};
    auto& shown = windows_[window];
    // The reports and about windows open afresh, in place of the one opened before.
    if (shown && window != Window::Settings) {
        shown->close();
        shown->deleteLater();
        shown = nullptr;
    }
    if (window == Window::Reports) {
        auto* reports = new KTReportsWindowController(*this, Scheduler::main());
        // A closed report goes; the next one starts again from the stored choices.
        reports->setAttribute(Qt::WA_DeleteOnClose);
        followModel(reports);
        shown = reports;
    } else if (window == Window::About && aboutWindowFactory_) {
        shown = aboutWindowFactory_();
    } else if (!shown) {
        const QString title = localized(titles.at(window));
        auto* placeholder = new QLabel(title);
        placeholder->setWindowTitle(title);
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->resize(360, 240);
        shown = placeholder;
    }
    // Opened afresh, it is no longer the window the log-in question opened.
    if (window == Window::Settings && !shown->isVisible()) settingsLaunchAction_.reset();
    closeWindowsOtherThan(window);
    shown->show();
    shown->raise();
}

void KTAppScreens::closeWindowsOtherThan(Window window) {
    // One of these windows at a time: opening one closes the other.
    for (auto& [kind, other] : windows_)
        if (kind != window && other) other->close();
    if (window != Window::Settings && !settingsWindowAsks()) settingsWindow_.reset();
}

void KTAppScreens::settingsDidChangeBehindTheWindow() {
    if (settingsWindow_) settingsWindow_->setingsController().update();
}

void KTAppScreens::followModel(KTBaseWindowController* window) {
    const QPointer<KTBaseWindowController> open = window;
    const CancelHandle tick = Scheduler::main().repeat(kFollowInterval, alive_, [open] {
        if (open) open->updateFromModel();
    });
    QObject::connect(window, &QObject::destroyed, [tick] { tick.cancel(); });
}

std::shared_ptr<KTTasksList> KTAppScreens::tasksList() {
    return model_.tasksList();
}

KTAppSettings* KTAppScreens::appSettings() {
    return model_.appSettings().get();
}
