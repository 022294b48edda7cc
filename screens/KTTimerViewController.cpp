/*
 * Shows the selected task, the countdown and the day's tally, and turns clicks into calls on a
 * delegate or on the task list model. State is pulled: a half-second repeat and explicit
 * updateContent calls read the model through the data source. The list built in taskList_ is
 * copied to shownTasks_ together with its build number, and the pop-up draws from that copy and
 * acts on it. Work that finishes later carries task ids instead of indexes, since the list may
 * change meanwhile. Late callbacks that touch the screen first check the alive_ token, which
 * expires with it.
 */
#include "screens/KTTimerViewController.h"

#include "controls/YUpGeometry.h"
#include "controls/ZKButton_event.h"
#include "controls/ZKPopUpView.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/PlainToolTip.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/AlertPort.h"
#include "screens/TimerScreenImages.h"
#include "screens/logic/KTTimerPresentation.h"
#include "settings/KTAppSettings.h"
#include "timer/KTPomodoroTimer.h"

#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>
#include <cmath>
#include <utility>

namespace {

constexpr double kWidth = 320;
constexpr double kHeight = 480;
constexpr double kRefreshInterval = 0.5;
// Seconds between the refresh right after a task is completed and the extra one that follows it.
constexpr double kSecondUpdateDelay = 0.1;
// The round button's place, y up; its origin y of 77 is fixed, the rest is ours.
const QRectF kTimerButtonFrame(40, 77, 240, 240);

QColor mainBackColor() {
    return colorNamed("main_back_color", Qt::white);
}

QColor mainLabelColor() {
    return colorNamed("main_label_color", colorWithHEX(0x7B7B7B));
}

QToolButton* imageButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // Without a focus policy a click leaves the keyboard focus where it is, so a title being typed
    // in the pop-up is still in editing when doneButtonDidPressed asks.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(28, 28));
    return button;
}

void setImage(QAbstractButton* button, const char* name) {
    button->setIcon(QIcon(QPixmap::fromImage(timerScreenImage(name))));
}

// Flips against the fixed kHeight, not the widget's current height. A frame at y 440 with height
// 28 ends at 468, which leaves 12 of the 480 above it.
void place(QWidget* widget, const QRectF& yUpFrame) {
    widget->setGeometry(YUpGeometry::toQt(yUpFrame, kHeight).toRect());
}

} // namespace

// No data source or delegate is set yet, so everything called from here must work while model()
// returns null. layOut comes before updateNewsBtnState, which reads the options button's geometry.
KTTimerViewController::KTTimerViewController(QWidget* parent)
    : QWidget(parent), skipButton_(imageButton(this)), todayLabel_(new QLabel(this)),
      timerButton_(new KTTimerButton(YUpGeometry::toQt(kTimerButtonFrame, kHeight), this)),
      popUp_(new ZKPopUpView(this)), doneButton_(imageButton(this)), taskProgressLabel_(new QLabel(this)),
      taskListBtn_(imageButton(this)), optionsBtn_(new ZKButton_event(this)) {
    resize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    setAutoFillBackground(true);
    layOut();

    taskProgressLabel_->setTextFormat(Qt::PlainText);
    taskProgressLabel_->setAlignment(Qt::AlignCenter);
    taskProgressLabel_->setAutoFillBackground(true);
    // Rich text because the word and the count in this label have different colours; the text put
    // into it must therefore be escaped.
    todayLabel_->setTextFormat(Qt::RichText);
    todayLabel_->setAlignment(Qt::AlignCenter);
    todayLabel_->setAutoFillBackground(true);

    popUp_->setTextAligmant(Qt::AlignHCenter);
    popUp_->setFont(namedFont(QStringLiteral("HelveticaNeue-Light"), 18));
    popUp_->setEditable(true);
    popUp_->setAdjustBaseline(true);
    popUp_->setDataSource(this);
    popUp_->setDelegate(this);
    optionsBtn_->setFlat(true);
    optionsBtn_->setFocusPolicy(Qt::NoFocus);
    optionsBtn_->setIconSize(QSize(28, 28));
    optionsBtn_->setDelegate(this);
    timerButton_->setDelegate(this);
    applyColors();
    updateDoneButton();

    connect(skipButton_, &QToolButton::clicked, this, [this] { skipButtonPressed(); });
    connect(doneButton_, &QToolButton::clicked, this, [this] { doneButtonDidPressed(); });
    connect(taskListBtn_, &QToolButton::clicked, this, [this] { tasksListButtonDidPressed(); });
    connect(&Appearance::instance(), &Appearance::changed, this, [this] {
        applyColors();
        updateContent();
    });

    refresh_ = Scheduler::main().repeat(kRefreshInterval, alive_, [this] { updateWithSchedule(); });
    // Both change the list; the files also the selection.
    filesObserver_ = NotificationCenter::defaultCenter().addObserver("ZKTreeItemFilesDidUpdate", nullptr,
                                                                     [this](const Notification&) {
                                                                         taskList_.invalidate();
                                                                         updateSelectedItem();
                                                                     });
    // A new search result only marks the list as outdated. The next scheduled pass rebuilds it,
    // sees another build number and reloads the pop-up.
    searchObserver_ = NotificationCenter::defaultCenter().addObserver(
        "KTTasksListDidUpdateSearchResult", nullptr, [this](const Notification&) { taskList_.invalidate(); });

    doneButton_->setToolTip(plainToolTip(localizedWithKeys("%@ (⌘D)", localized("Mark as completed"))));
    taskListBtn_->setToolTip(plainToolTip(localized("Task list")));
    optionsBtn_->setToolTip(plainToolTip(localized("Options")));
    updateNewsBtnState();
    // Setting the source refreshes the round button at once, which calls back into timerState and
    // its siblings. They answer with no timer and zeros until this screen has a data source of its
    // own.
    timerButton_->setDataSource(this);
}

// The child widgets are deleted by the QWidget base destructor, after this class's members are
// gone, so whatever could still call back has to be cut off here. The observers capture this and
// must go for the same reason.
KTTimerViewController::~KTTimerViewController() {
    stopRefresh();
    NotificationCenter::defaultCenter().removeObserver(filesObserver_);
    NotificationCenter::defaultCenter().removeObserver(searchObserver_);
    // The task name field ends its editing only once this screen's own part is gone.
    popUp_->setDelegate(nullptr);
    popUp_->setDataSource(nullptr);
}

// Both button rows mirror each other: the options button starts at 320 - 40 = 280 and ends at 308,
// which leaves the 12 that the list button has on the left. The skip button ends at 292 and leaves
// 28, as the done button does.
void KTTimerViewController::layOut() {
    place(taskListBtn_, QRectF(12, 440, 28, 28));
    place(optionsBtn_, QRectF(kWidth - 40, 440, 28, 28));
    place(todayLabel_, QRectF(0, 398, kWidth, 30));
    place(popUp_, QRectF(30, 350, kWidth - 60, 40));
    place(taskProgressLabel_, QRectF(0, 326, kWidth, 20));
    place(doneButton_, QRectF(28, 24, 36, 36));
    place(skipButton_, QRectF(kWidth - 64, 24, 36, 36));
}

void KTTimerViewController::applyColors() {
    const QColor back = mainBackColor();
    setPaletteColor(this, QPalette::Window, back);
    setPaletteColor(todayLabel_, QPalette::Window, back);
    setPaletteColor(taskProgressLabel_, QPalette::Window, back);
    setPaletteColor(taskProgressLabel_, QPalette::WindowText,
                    colorNamed("light_label_color", QColor::fromRgbF(0.7, 0.7, 0.7)));
    popUp_->setBackGroundColor(back);
    popUp_->setTextColor(mainLabelColor());
    popUp_->setPlaceholderTextColor(colorNamed("placeholder_color", colorWithHEX(0xB7B7B7)));
    popUp_->setArrowImage(timerScreenImage("arrows"));
    setImage(skipButton_, "skip");
    setImage(doneButton_, "done");
    setImage(taskListBtn_, "list");
    setImage(optionsBtn_, "options");
    // The constructor calls this before the news button exists.
    if (newsBtn_) setImage(newsBtn_, "news_icon");
    // The today label's colours are written with its text.
    lastIntervalsPerDay_.reset();
}

void KTTimerViewController::setDelegate(KTTimerViewControllerDelegate* delegate) {
    delegate_ = delegate;
    updateNewsBtnState();
}

void KTTimerViewController::setDataSource(KTTimerViewControllerDataSource* dataSource) {
    dataSource_ = dataSource;
    updateContent();
}

// Asked for at each use instead of stored, so a change of data source takes effect at once.
// Callers must expect null.
KTTasksListModel* KTTimerViewController::model() const {
    return dataSource_ ? dataSource_->tasksList() : nullptr;
}

std::shared_ptr<KTPomodoroTimer> KTTimerViewController::timer() const {
    auto* list = model();
    return list ? list->timer() : nullptr;
}

// Refreshes before handing the list out, so a read after invalidate() sees the current model. Any
// such read may therefore rebuild the list without the pop-up knowing; updateWithSchedule catches
// that.
KTTimerTaskList& KTTimerViewController::taskList() {
    taskList_.refresh(model());
    return taskList_;
}

std::optional<std::size_t> KTTimerViewController::selectedIndex() {
    return taskList().selectedIndex();
}

std::optional<std::string> KTTimerViewController::currentTaskId() {
    auto* list = model();
    if (!list) return std::nullopt;
    const std::string id = list->selectedTaskId();
    // A selected id that no longer leads to a task counts as no selection.
    if (!list->taskByID(id)) return std::nullopt;
    return id;
}

QMenu* KTTimerViewController::optionsMenu() const {
    return optionsMenu_;
}

QFileDialog* KTTimerViewController::exportPanel() const {
    return exportPanel_;
}

void KTTimerViewController::after(double seconds, std::function<void()> task) {
    // Held weakly so that it expires with the screen. A strong copy in the lambda would keep the
    // check true for ever and run the task on a destroyed object.
    std::weak_ptr<char> alive = alive_;
    Scheduler::main().postDelayed(seconds, [alive, task = std::move(task)] {
        if (alive.lock()) task();
    });
}

// ---- Refresh --------------------------------------------------------------------------------------

void KTTimerViewController::updateContent() {
    // Invalidated first, so that updateSelectedItem copies a fresh build. updateWithSchedule then
    // normally finds equal build numbers and does not load the pop-up a second time.
    taskList_.invalidate();
    updateSelectedItem();
    updateWithSchedule();
}

void KTTimerViewController::updateSelectedItem() {
    auto& list = taskList();
    // The copy and its build number are taken before popUp_->updateContent(), because the pop-up's
    // data source methods answer from shownTasks_.
    shownTasks_ = list.tasks();
    shownBuild_ = list.builds();
    popUp_->updateContent();
    const auto index = list.selectedIndex();
    popUp_->setIndexOfSelectElement(index ? static_cast<qint64>(*index) : ZKPopUpView::NotFound);
    updateTaskProgressLabel();
}

void KTTimerViewController::updateWithSchedule() {
    // The selection may have moved elsewhere (a link, the widget): show the new one.
    // Built again here or by any read since: the pop-up shows the list anew (closing an open one).
    taskList_.refresh(model());
    // If another read rebuilt the list between two passes, the refresh above has nothing left to
    // do, yet the build number still differs from the copied one. Comparing numbers catches both
    // cases.
    if (taskList_.builds() != shownBuild_) updateSelectedItem();
    // Told before the labels and buttons below are filled, so what the delegate changes in the
    // timer or the counts shows in this same pass.
    if (delegate_) delegate_->timerViewControllerTimerSchedule();
    updateTodayCompletedIntervalsCount();
    popUp_->updateSelectedElement();
    updateTaskProgressLabel();
    updateControls();
    updateDoneButton();
}

// Without a timer the controls are those of an idle work interval. A null roundToolTip leaves the
// round button's last tip as it is.
void KTTimerViewController::updateControls() {
    const auto current = timer();
    const auto controls =
        current ? KTTimerPresentation::controlsFor(current->isRest(), current->completionState())
                : KTTimerPresentation::controlsFor(false, ZKTimerState::Idle);
    skipButton_->setVisible(!controls.skipHidden);
    updatePlainToolTip(skipButton_, localized(controls.skipToolTip));
    if (controls.roundToolTip)
        updatePlainToolTip(timerButton_, localized(controls.roundToolTip) + QStringLiteral(" (Space)"));
}

void KTTimerViewController::updateTodayCompletedIntervalsCount() {
    if (!dataSource_) return;
    const std::uint64_t done = dataSource_->timerViewControllerTodayCompletedPomodoros();
    const auto* settings = dataSource_->appSettings();
    const std::uint64_t goal = settings ? settings->pomodorosPerDay() : 0;
    // An empty lastIntervalsPerDay_ equals no goal, not even 0, so after applyColors resets it the
    // label is written again although the numbers are the same.
    if (lastIntervalsPerDay_ == goal && lastTotalIntervalsCount_ == done) return;
    lastIntervalsPerDay_ = goal;
    lastTotalIntervalsCount_ = done;

    // Three intervals done with a goal of 8 read "3/8"; without settings the goal is 0.
    const QString count = QStringLiteral("%1/%2").arg(done).arg(goal);
    todayLabel_->setFont(namedFont(QStringLiteral("HelveticaNeue-Light"), 20));
    // The arg call with several strings fills the markers in one pass, so a percent sign in the
    // translated word is not taken for a marker. Only that word needs escaping, as the count is
    // made of digits and a slash.
    todayLabel_->setText(
        QStringLiteral("<span style=\"color:%1\">%2</span> <span style=\"color:%3\">%4</span>")
            .arg(mainLabelColor().name(), localized("Today").toHtmlEscaped(), applicationRed().name(),
                 count));
}

void KTTimerViewController::updateTaskProgressLabel() {
    auto& list = taskList();
    const auto* task = list.taskAtIndex(static_cast<std::size_t>(popUp_->indexOfSelectElement()));
    // The local variable hides the method of the same name, hence this->.
    const auto* model = this->model();
    const auto progress = task && model ? model->taskProgress(task->id) : std::nullopt;
    // Two of five intervals read "2/5". The label is hidden for a task without an estimate, and
    // while the pop-up offers its entry field instead of a task.
    if (!progress || progress->expectedIntervals < 1 || list.offersEntry()) {
        taskProgressLabel_->setText({});
        taskProgressLabel_->hide();
        return;
    }
    taskProgressLabel_->setText(
        QStringLiteral("%1/%2").arg(progress->completedPomodorosCount).arg(progress->expectedIntervals));
    taskProgressLabel_->show();
}

void KTTimerViewController::updateDoneButton() {
    auto& list = taskList();
    // The default task cannot be completed, so the button is hidden for it; doneButtonDidPressed
    // makes the same test again for calls that do not come from a visible button.
    doneButton_->setVisible(!list.isDefaultTaskSelected() && list.taskCount() > 0);
}

// Only the constructor starts this repeat. Once it is cancelled, content changes through
// updateContent, the files notification and clicks; the round button keeps its own repeat.
void KTTimerViewController::stopRefresh() {
    refresh_.cancel();
}

// ---- Stack hooks ----------------------------------------------------------------------------------

void KTTimerViewController::zkViewControllerWillAppear() {
    place(timerButton_, kTimerButtonFrame);
}

void KTTimerViewController::zkViewControllerDidAppear() {
    place(timerButton_, kTimerButtonFrame);
    updateContent();
}

void KTTimerViewController::zkViewControllerWillDesappear() {
    stopRefresh();
}

// ---- Round button ---------------------------------------------------------------------------------

int KTTimerViewController::timerState(KTTimerButton*) {
    const auto current = timer();
    if (!current) return KTTimerPresentation::NoTimer;
    // Every timer state but running counts as one, the idle state included.
    return current->completionState() == ZKTimerState::Running ? KTTimerPresentation::Running
                                                               : KTTimerPresentation::OtherState;
}

int KTTimerViewController::timerStyle(KTTimerButton*) {
    const auto current = timer();
    return current && current->isRest() ? KTTimerPresentation::Break : KTTimerPresentation::Work;
}

std::uint64_t KTTimerViewController::timerMaxValue(KTTimerButton*) {
    const auto current = timer();
    // The length and the time left go through the same rounding, so equal times give equal whole
    // seconds and the ring starts full.
    return current ? KTTimerPresentation::wholeSecondsLeft(current->duration()) : 0;
}

std::uint64_t KTTimerViewController::timerCurrentValue(KTTimerButton*) {
    const auto current = timer();
    return current ? KTTimerPresentation::wholeSecondsLeft(current->timeIntervalToEnd()) : 0;
}

void KTTimerViewController::timerButtonDidPressed(KTTimerButton*) {
    if (delegate_) delegate_->timerViewControllerStartStopTimerButtonPressed();
    // Reads the timer again after the delegate has acted, so the tool tips and the skip button
    // follow the press without waiting for the next pass.
    updateContent();
}

// ---- Pop-up ---------------------------------------------------------------------------------------

// The pop-up's titles come from the tasks its choices act on: an open list draws its rows late.
qint64 KTTimerViewController::numberElementsforPopUpView(ZKPopUpView*) {
    return static_cast<qint64>(shownTasks_.size());
}

QString KTTimerViewController::popUpViewElementWithIndex(ZKPopUpView*, qint64 index) {
    // Checked while still signed: -1 cast to std::size_t would become a huge index.
    if (index < 0 || index >= static_cast<qint64>(shownTasks_.size())) return {};
    return QString::fromStdString(shownTasks_[static_cast<std::size_t>(index)].localizedTitle);
}

std::optional<bool> KTTimerViewController::popUpViewCanStartEditing(ZKPopUpView*) {
    // Follows the same test as popUpViewNeedShowTextField, so the field is shown exactly when
    // editing may start.
    return taskList().offersEntry();
}

std::optional<bool> KTTimerViewController::popUpViewNeedShowTextField(ZKPopUpView*) {
    return taskList().offersEntry();
}

bool KTTimerViewController::enabledResetFiltersAction() {
    auto* list = model();
    return list && list->isFilterEnabled();
}

void KTTimerViewController::popUpViewDidSelectElementWithIndex(ZKPopUpView*, qint64 index) {
    // The task the menu showed at that place, even if the list changed while it was open.
    if (index >= 0 && index < static_cast<qint64>(shownTasks_.size()) && delegate_)
        delegate_->timerViewControllerSetSelectedTaskID(shownTasks_[static_cast<std::size_t>(index)].id);
    // Runs even when nothing was passed on: the pop-up's index is set again from the model's
    // selection, so it does not stay on a task the model did not select.
    updateSelectedItem();
}

void KTTimerViewController::popUpViewAddNewElementsWithTitle(ZKPopUpView*, const QString& title) {
    if (!delegate_) return;
    // The completion may come after the screen is gone, so the token is checked before this is
    // used. The result is ignored: the content is read again whether or not a task was added.
    std::weak_ptr<char> alive = alive_;
    delegate_->timerViewControllerAddTaskWithTitle(title.toStdString(), [this, alive](bool) {
        if (alive.lock()) updateContent();
    });
}

void KTTimerViewController::popUpViewWillRenameElementWithIndex(ZKPopUpView*, qint64 index) {
    // Cleared first, so an index outside the list leaves no id from an earlier rename behind.
    renamedTaskId_.reset();
    if (index >= 0 && index < static_cast<qint64>(shownTasks_.size()))
        renamedTaskId_ = shownTasks_[static_cast<std::size_t>(index)].id;
}

// Needs a preceding popUpViewWillRenameElementWithIndex, whose id it uses up: the exchange empties
// the field, so a second end of editing without a new start renames nothing. The index passed in
// is not used.
void KTTimerViewController::endEditingElementWithIndexNewTitle(qint64, const QString& title) {
    // The selection may have moved while the title was typed (a link, a sync): the title goes to
    // the task it was typed over, or nowhere once that task is gone.
    const auto id = std::exchange(renamedTaskId_, std::nullopt);
    auto* list = model();
    if (!id || !list || !list->taskByID(*id)) return;
    list->setTaskTitle(*id, title.toStdString());
    updateContent(); // the menu and the title show the new name at once
}

void KTTimerViewController::shouldAddNewElementPopUpViewCompletion(ZKPopUpView*,
                                                                   std::function<void(bool)> completion) {
    auto* list = model();
    // The completion must be called here too, or the pop-up would get no answer to its question.
    if (!list) return completion(false);
    list->checkAbilityToAddTaskWithCompletion(std::move(completion));
}

void KTTimerViewController::popUpViewResetFilters(ZKPopUpView*) {
    if (auto* list = model()) list->resetFilters();
    updateContent();
}

void KTTimerViewController::createNewTask() {
    popUp_->addNewElement();
}

// ---- Done -----------------------------------------------------------------------------------------

void KTTimerViewController::doneButtonDidPressed() {
    // A click during editing first ends it. With a title that cannot be accepted the click does no
    // more than that; otherwise it goes on to complete the task. The title is judged before the
    // editing stops, while it is still there.
    if (popUp_->isEditingTitle()) {
        const bool empty = !popUp_->canFinishingEditable();
        popUp_->stopTitleEditing();
        if (empty) return;
    }
    // Read only now, because stopping the editing can rename a task and replace shownTasks_
    // through updateContent.
    const auto done = currentTaskId();
    const auto count = static_cast<qint64>(shownTasks_.size());
    if (taskList().isDefaultTaskSelected() || count == 0 || !done) {
        if (auto* port = AlertPort::shared()) port->beep();
        return;
    }
    const qint64 index = popUp_->indexOfSelectElement();
    // Wraps at the end: with 3 tasks, index 0 leads to 1 and index 2 to 0. With a single task next
    // equals index, so nextId stays empty and no other task is selected later.
    const qint64 next = index + 1 < count ? index + 1 : 0;
    std::optional<std::string> nextId;
    if (next != index) nextId = shownTasks_[static_cast<std::size_t>(next)].id;

    // The task is the one selected now, by id: the selection may move during the slide, and the
    // task may go meanwhile (then nothing is completed).
    doneButton_->setEnabled(false);
    std::weak_ptr<char> alive = alive_;
    // The handler runs when the slide is over, so both ids are captured by value. The button stays
    // disabled until then, which keeps a second click from starting another slide.
    popUp_->setIndexOfElementWithAnimationCompletionHandler(
        next, true, [this, alive, done, nextId](bool moved) {
            if (!alive.lock()) return;
            doneButton_->setEnabled(true);
            // Asked for again, since the data source's list may be another one by now.
            auto* list = model();
            if (list && list->taskByID(*done)) list->completeTaskAndUpdateSelected(*done);
            // Comes after the completion, which updates the selection itself: the task that slid
            // into view wins over the model's choice. If the pop-up did not move, the model's
            // choice stands.
            if (moved && nextId && delegate_) delegate_->timerViewControllerSetSelectedTaskID(*nextId);
            updateContent();
            // after() drops this call when the screen goes first, so the lambda needs no check of
            // its own.
            after(kSecondUpdateDelay, [this] { updateContent(); });
        });
}

void KTTimerViewController::skipButtonPressed() {
    if (delegate_) delegate_->timerViewControllerSkipButtonPressed();
}

void KTTimerViewController::tasksListButtonDidPressed() {
    // Stopped before the delegate is told, as the delegate may switch to another screen, and no
    // pass should run behind it.
    stopRefresh();
    if (delegate_) delegate_->timerViewControllerTasksListButtonDidPressed();
}

// ---- Options --------------------------------------------------------------------------------------

void KTTimerViewController::buttonDidPressedWithEvent(ZKButton_event*, const QMouseEvent& mouseDown) {
    // While the delegate wants the news badge shown, a press on the options button opens the news,
    // and the menu is not reachable from here.
    if (delegate_ && delegate_->timerViewControllerNeedShowNewsBadge()) {
        openNewsWindow();
        return;
    }
    // Built at the first press and kept as a child of this widget, so later presses show the same
    // menu with the titles it was built with.
    if (!optionsMenu_) optionsMenu_ = makeOptionsMenu();
    optionsMenu_->popup(optionsBtn_->mapToGlobal(mouseDown.position().toPoint()));
}

QMenu* KTTimerViewController::makeOptionsMenu() {
    auto* menu = new QMenu(QStringLiteral("Contextual Menu"), this);
    // Qt maps Qt::CTRL to the Command key on macOS, so these shortcuts use that key there.
    menu->addAction(localized("Reports"), QKeySequence(Qt::CTRL | Qt::Key_R), this,
                    [this] { reportsButtonDidPressed(); });
    menu->addAction(localized("Export to CSV"), this, [this] { exportButtonDidPressed(); });
    menu->addAction(localized("Settings"), QKeySequence(Qt::CTRL | Qt::Key_Comma), this,
                    [this] { settingsButtonDidPressed(); });
    menu->addAction(localized("About"), this, [this] { infoButtonDidPressed(); });
    menu->addSeparator();
    menu->addAction(localized("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), this,
                    [this] { quitButtonDidPressed(); });
    return menu;
}

void KTTimerViewController::reportsButtonDidPressed() {
    if (delegate_) delegate_->timerViewControllerShowReports();
}

void KTTimerViewController::settingsButtonDidPressed() {
    if (delegate_) delegate_->timerViewControllerShowSettings();
}

void KTTimerViewController::infoButtonDidPressed() {
    if (delegate_) delegate_->timerViewControllerShowAbout();
}

void KTTimerViewController::quitButtonDidPressed() {
    if (delegate_) delegate_->timerViewControllerQuit();
}

void KTTimerViewController::openNewsWindow() {
    if (delegate_) delegate_->timerViewControllerOpenNews();
}

void KTTimerViewController::exportButtonDidPressed() {
    // The panel is not modal, so the menu entry can be chosen again while it is open; exportPanel_
    // stays set until it finishes and allows one at a time.
    if (exportPanel_) return;
    auto* panel = new QFileDialog(this, localized("Export to CSV"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->selectFile(QStringLiteral("Trellune.csv"));
    panel->setWindowModality(Qt::NonModal);
    exportPanel_ = panel;
    // finished is emitted for a cancelled panel as well, so the panel is released here before the
    // result is looked at.
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        const QStringList chosen = panel->selectedFiles();
        // Not deleted directly, because this code runs inside a signal of the panel itself.
        panel->deleteLater();
        exportPanel_ = nullptr;
        // Looked up when the panel closes, not when it opens: the model may have changed or gone
        // in between.
        auto* list = model();
        if (result != QDialog::Accepted || chosen.isEmpty() || !list) return;
        // This callback captures nothing, so it may run after the screen is gone. No error means
        // the file was written and nothing is shown.
        list->saveInCSVAtPath(chosen.front().toStdString(), [](std::optional<std::string> error) {
            if (!error) return;
            if (auto* port = AlertPort::shared())
                port->show({{},
                            localized("The export could not be written.").toStdString(),
                            *error,
                            {localized("OK").toStdString()},
                            AlertPort::Style::Warning},
                           [](int) {});
        });
    });
    panel->show();
}

// ---- News badge -----------------------------------------------------------------------------------

void KTTimerViewController::updateNewsBtnState() {
    if (!newsBtn_) {
        newsBtn_ = new QToolButton(this);
        newsBtn_->setAutoRaise(true);
        newsBtn_->setFocusPolicy(Qt::NoFocus);
        newsBtn_->setIconSize(QSize(12, 12));
        newsBtn_->setFixedSize(16, 16);
        newsBtn_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
        setImage(newsBtn_, "news_icon");
        connect(newsBtn_, &QToolButton::clicked, this, [this] { openNewsWindow(); });
        // Centred on the top-right corner of the options button's image.
        const QRectF options = YUpGeometry::fromQt(QRectF(optionsBtn_->geometry()), kHeight);
        const double imageWidth = optionsBtn_->iconSize().width();
        const double x = std::floor(options.center().x() + imageWidth * 0.5 - newsBtn_->width() * 0.5);
        const double y = std::floor(options.y() + options.height() - newsBtn_->height() * 0.5);
        place(newsBtn_, QRectF(x, y, newsBtn_->width(), newsBtn_->height()));
        newsBtn_->raise();
    }
    // Hidden as long as there is no delegate; setDelegate calls this again to ask the new one.
    newsBtn_->setVisible(delegate_ && delegate_->timerViewControllerNeedShowNewsBadge());
}
