#pragma once

#include "controls/ZKButton_eventDelegate.h"
#include "controls/ZKPopUpViewDataSource.h"
#include "controls/ZKPopUpViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "screens/KTTimerButton.h"
#include "screens/KTTimerViewControllerDelegate.h"
#include "screens/logic/KTTimerTaskList.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KTPomodoroTimer;
class QFileDialog;
class QLabel;
class QMenu;
class QToolButton;
class ZKButton_event;
class ZKPopUpView;

// The timer screen, top of the main window's stack: the round button with the time left, today's
// completed work intervals against the daily goal, the selected task in a pop-up with its own
// progress, and buttons to skip the interval, mark the task done, go back to the task list and open
// the options menu (reports, export, settings, about, quit).
//
// It changes neither the timer nor the selection: every such action goes to its delegate; task
// titles, the filter reset and the export go through the task list model. It refreshes itself
// every 0.5 s on the main Scheduler from loading until it leaves the stack (or is destroyed).
//
// Delegate and data source are not owned; the owner clears them before it lets go.
class KTTimerViewController : public QWidget,
                              public KTTimerButtonDataSource,
                              public KTTimerButtonDelegate,
                              public ZKPopUpViewDataSource,
                              public ZKPopUpViewDelegate,
                              public ZKButton_eventDelegate {
    Q_OBJECT

  public:
    // Builds the screen and starts the refresh.
    explicit KTTimerViewController(QWidget* parent = nullptr);
    ~KTTimerViewController() override;

    KTTimerViewControllerDelegate* delegate() const { return delegate_; }
    // Stores the delegate, then shows the news badge as it says.
    void setDelegate(KTTimerViewControllerDelegate* delegate);
    KTTimerViewControllerDataSource* dataSource() const { return dataSource_; }
    // Stores the data source, then refreshes fully.
    void setDataSource(KTTimerViewControllerDataSource* dataSource);

    // ---- Operations of the owner and the menus ------------------------------------------------
    // Full refresh: the task list built again, then the timed refresh.
    void updateContent();
    // The timed refresh (every 0.5 s): today's count, the selected title and progress, the buttons
    // and tool tips; the pop-up's list is read again only when the selection moved.
    void updateWithSchedule();
    // Starts inline entry of a new task in the pop-up.
    void createNewTask();
    // Completes the selected task after sliding the pop-up on to the next one.
    void doneButtonDidPressed();
    void skipButtonPressed();
    void tasksListButtonDidPressed();
    void reportsButtonDidPressed();
    void settingsButtonDidPressed();
    void exportButtonDidPressed();
    void infoButtonDidPressed();
    void quitButtonDidPressed();
    void openNewsWindow();
    // The news badge shows exactly while the delegate says so.
    void updateNewsBtnState();
    // Ends the timed refresh (the screen leaves the stack).
    void stopRefresh();

    // ---- Stack hooks ----------------------------------------------------------------------------
    void zkViewControllerWillAppear();
    void zkViewControllerDidAppear();
    void zkViewControllerWillDesappear();

    // ---- Round button -------------------------------------------------------------------------
    int timerState(KTTimerButton*) override;
    int timerStyle(KTTimerButton*) override;
    std::uint64_t timerMaxValue(KTTimerButton*) override;
    std::uint64_t timerCurrentValue(KTTimerButton*) override;
    void timerButtonDidPressed(KTTimerButton*) override;

    // ---- Pop-up -------------------------------------------------------------------------------
    qint64 numberElementsforPopUpView(ZKPopUpView*) override;
    QString popUpViewElementWithIndex(ZKPopUpView*, qint64 index) override;
    std::optional<bool> popUpViewCanStartEditing(ZKPopUpView*) override;
    std::optional<bool> popUpViewNeedShowTextField(ZKPopUpView*) override;
    bool enabledAddAction() override { return true; }
    bool enabledResetFiltersAction() override;
    void popUpViewDidSelectElementWithIndex(ZKPopUpView*, qint64 index) override;
    void popUpViewAddNewElementsWithTitle(ZKPopUpView*, const QString& title) override;
    void popUpViewWillRenameElementWithIndex(ZKPopUpView*, qint64 index) override;
    void endEditingElementWithIndexNewTitle(qint64, const QString& title) override;
    void shouldAddNewElementPopUpViewCompletion(ZKPopUpView*, std::function<void(bool)> completion) override;
    bool respondsToPopUpViewResetFilters() const override { return true; }
    void popUpViewResetFilters(ZKPopUpView*) override;

    // The options button's press: the news window while the badge shows, else the options menu.
    void buttonDidPressedWithEvent(ZKButton_event*, const QMouseEvent& mouseDown) override;

    // ---- Parts, for the owner's tests ---------------------------------------------------------
    // Position of the selected task in the pop-up list; nullopt: none.
    std::optional<std::size_t> selectedIndex();
    // The selected task's id, when it is a task.
    std::optional<std::string> currentTaskId();
    ZKPopUpView* popUpView() const { return popUp_; }
    KTTimerButton* timerButton() const { return timerButton_; }
    QToolButton* skipButton() const { return skipButton_; }
    QToolButton* doneButton() const { return doneButton_; }
    QToolButton* taskListButton() const { return taskListBtn_; }
    ZKButton_event* optionsButton() const { return optionsBtn_; }
    QToolButton* newsButton() const { return newsBtn_; }
    QLabel* todayLabel() const { return todayLabel_; }
    QLabel* taskProgressLabel() const { return taskProgressLabel_; }
    // The options menu while it is open (or last opened), and the export panel while it is open.
    QMenu* optionsMenu() const;
    QFileDialog* exportPanel() const;

  private:
    KTTasksListModel* model() const;
    std::shared_ptr<KTPomodoroTimer> timer() const;
    // The list, built again when the model's selection moved.
    KTTimerTaskList& taskList();
    void updateSelectedItem();
    void updateTodayCompletedIntervalsCount();
    void updateTaskProgressLabel();
    void updateDoneButton();
    void updateControls();
    void applyColors();
    void layOut();
    QMenu* makeOptionsMenu();
    // Runs the task after `seconds` unless the screen is gone by then.
    void after(double seconds, std::function<void()> task);

    KTTimerViewControllerDelegate* delegate_ = nullptr;
    KTTimerViewControllerDataSource* dataSource_ = nullptr;
    KTTimerTaskList taskList_;
    // The tasks as the pop-up shows them, titles and choices alike (as of its last reload), and
    // the build of the list they were taken from.
    std::vector<KTTimerTaskList::Task> shownTasks_;
    std::uint64_t shownBuild_ = 0;
    // The task shown when the open rename began.
    std::optional<std::string> renamedTaskId_;
    std::optional<std::uint64_t> lastIntervalsPerDay_;
    std::optional<std::uint64_t> lastTotalIntervalsCount_;
    CancelHandle refresh_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    NotificationCenter::Token filesObserver_ = 0;
    NotificationCenter::Token searchObserver_ = 0;

    QToolButton* skipButton_;
    QLabel* todayLabel_;
    KTTimerButton* timerButton_;
    ZKPopUpView* popUp_;
    QToolButton* doneButton_;
    QLabel* taskProgressLabel_;
    QToolButton* taskListBtn_;
    ZKButton_event* optionsBtn_;
    QToolButton* newsBtn_ = nullptr;
    QPointer<QMenu> optionsMenu_;
    QPointer<QFileDialog> exportPanel_;
};
