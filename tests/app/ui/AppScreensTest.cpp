#include "app/model/KTAppModel.h"
#include "app/model/LocalDataRootModel.h"
#include "app/model/ModelFactories.h"
#include "app/model/NetworkSyncStorage.h"
#include "app/ui/KTAccountScreens.h"
#include "app/ui/KTAppScreens.h"
#include "app/ui/KTMenuCommands.h"
#include "app/ui/KTNavigationController.h"
#include "app/ui/KTSettingsViewController.h"
#include "app/ui/KTSettingsWindowServices.h"
#include "app/ui/KTWorkTypeSettingsWindowController.h"
#include "app/ui/QtStatusItem.h"
#include "app/ui/ZKNavigationController.h"
#include "controls/HVPopUpButton.h"
#include "controls/ZKPopUpList.h"
#include "controls/ZKPopUpTitleField.h"
#include "controls/ZKPopUpView.h"
#include "controls/ZKSyncControl.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/QtAlertPort.h"
#include "platform/desktop/UserNotificationCenter.h"
#include "platform/desktop/XdgAutostart.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "reports/KTBarChartView.h"
#include "reports/KTGraphTypeControl.h"
#include "reports/KTLegendView.h"
#include "reports/KTReportsWindowController.h"
#include "screens/HVDatailCells.h"
#include "screens/HVDatailTextView.h"
#include "screens/HVFilterController.h"
#include "screens/HVFilterTable.h"
#include "screens/HVTitleButton.h"
#include "screens/KTTasksTableView.h"
#include "screens/KTTasksViewController.h"
#include "screens/KTTimerButton.h"
#include "screens/KTTimerViewController.h"
#include "services/ZKOmbrelyn.h"
#include "settings/KTAppSettings.h"
#include "shell/AppDelegate.h"
#include "sync/screens/GURegisterViewController.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/RecordingDesktopNotifier.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/XInput.h"
#include "tests/support/shell/ShellFakes.h"
#include "tests/support/sync/InMemoryServer.h"
#include "tests/util/FakeReachability.h"
#include "timer/KTPomodoroTimer.h"
#include "timer/KTPomodorosContainer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

class FakeMenuHost : public KTMenuHost {
  public:
    bool isMainWindowKey() const override { return true; }
    void makeMainWindowKey() override {}
    bool isDetailsWindowKey() const override { return false; }
    bool isDetailsWindowVisible() const override { return false; }
    void showHideInfoPanel() override {}
    void detailsDeleteButtonPressed() override {}
    void beep() override {}
};

// The status item wired to the navigation controller as the app wires it, so that a change of look
// is applied as there; unwired, and the look light again, when it goes.
class WiredStatusItem {
  public:
    WiredStatusItem(KTAppScreens& screens, UserDefaults& defaults, KTNavigationController& navigation)
        : item(screens, defaults), navigation_(navigation) {
        navigation.setNavigationDataSource(&item);
        navigation.setNavigationDelegate(&item);
        item.setNavigationController(&navigation);
    }
    ~WiredStatusItem() {
        navigation_.appSettings()->setAppAppearance(1);
        navigation_.setNavigationDataSource(nullptr);
        navigation_.setNavigationDelegate(nullptr);
    }
    WiredStatusItem(const WiredStatusItem&) = delete;
    WiredStatusItem& operator=(const WiredStatusItem&) = delete;

    QtStatusItem item;

  private:
    KTNavigationController& navigation_;
};

// The application's screens over its persisted model on a private home, offscreen, on virtual
// time from 09:00 UTC: tasks "Plan" (tag Home), "Call" (tag Work) and "Read" (untagged).
class AppScreensTest : public ::testing::Test, public ShellNeighbourFakes {
  protected:
    static constexpr double t0 = 1'700'006'400 + 9 * 3600;

    AppScreensTest() {
        Calendar::setTimeZoneOverride("UTC");
        ZKNavigationController::setTransitionDuration(0);
        KTApplicationContext::setShared(&model);
        navigation = makeNavigation();
        navigation->firstConfigure();
        navigation->storage()->waitForWrites(); // the working copy's read, answered through the loop
        scheduler.runPending();
        addTask(*model.tasksList(), "Plan", "Home");
        addTask(*model.tasksList(), "Call", "Work");
        addTask(*model.tasksList(), "Read", "");
        navigation->view()->resize(320, 480);
    }
    ~AppScreensTest() override {
        navigation.reset();
        KTApplicationContext::setShared(nullptr);
        ZKNavigationController::setTransitionDuration(250);
        Calendar::setTimeZoneOverride(std::nullopt);
    }

    // A navigation controller over the persisted model, not configured yet.
    std::shared_ptr<KTNavigationController> makeNavigation() {
        return makeNavigation(makeModelFactories(Paths::documents(), defaults));
    }
    std::shared_ptr<KTNavigationController> makeNavigation(KTRootController::Factories factories) {
        auto made = std::make_shared<KTNavigationController>(
            screens, notifications, std::move(factories),
            KTRootController::Services{audio, blocker, share, maker, application});
        model.setController(made);
        return made;
    }
    static void addTask(KTTasksList& list, const std::string& title, const std::string& tag) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setTitle(title);
        task->setIsSyncingWithPomodoro(true);
        list.tasksContainer()->addChild(task, 0);
        if (!tag.empty()) task->addTag(tag);
    }
    HVFilterController& panel() const {
        return static_cast<HVFilterController&>(*navigation->filterController()->view());
    }
    // The panel's rows as shown: "[x]No tags,[ ]Home,...".
    std::string rows() const {
        std::string shown;
        auto* table = panel().tableView();
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex index = table->model()->index(row, 0);
            if (!shown.empty()) shown += ",";
            shown += index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? "[x]" : "[ ]";
            shown += index.data().toString().toStdString();
        }
        return shown;
    }
    // A click on a tag's row, as the user makes it.
    void clickTag(const QString& title) {
        auto* table = panel().tableView();
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex index = table->model()->index(row, 0);
            if (index.data().toString() != title) continue;
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
            return;
        }
        ADD_FAILURE() << "no row " << title.toStdString();
    }
    // From the filter panel through the task list to the timer screen: the titles its pop-up lists.
    std::string popUpTitles() {
        panel().backButton()->click();
        navigation->tasksViewControllerTimerButtonDidPressed();
        auto* timer = navigation->timerViewController();
        if (!timer) return "no timer screen";
        auto& screen = static_cast<KTTimerViewController&>(*timer->view());
        std::string titles;
        for (qint64 i = 0; i < screen.numberElementsforPopUpView(screen.popUpView()); ++i)
            titles += (titles.empty() ? "" : ",") +
                      screen.popUpViewElementWithIndex(screen.popUpView(), i).toStdString();
        navigation->popToRootViewController();
        return titles;
    }

    // The task list screen, shown from the filter panel.
    KTTasksViewController& taskList() {
        navigation->popToRootViewController();
        panel().backButton()->click();
        EXPECT_EQ(navigation->currentController(), navigation->tasksViewController());
        return static_cast<KTTasksViewController&>(*navigation->tasksViewController()->view());
    }
    // Its rows as shown: "Read,Call,Plan,Other".
    static std::string listed(KTTasksViewController& list) {
        std::string shown;
        auto* rows = list.tableView()->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            shown += (row ? "," : "") + rows->index(row, 0).data().toString().toStdString();
        return shown;
    }
    static QPlainTextEdit* titleEditor(KTTasksViewController& list) {
        for (auto* open : list.tableView()->findChildren<QPlainTextEdit*>())
            if (!open->isHidden()) return open;
        return nullptr;
    }
    // The reports window on the screen; null when none is shown.
    static KTReportsWindowController* shownReports() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* reports = qobject_cast<KTReportsWindowController*>(window); reports && reports->isVisible())
                return reports;
        return nullptr;
    }
    // Real clicks at a point of the screen, 120 ms apart.
    static void xClick(QPoint at, int count) {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat",
                 QString::number(count), "--delay", "120", "1"});
    }
    // A real double click on the pop-up's title, then a new title typed over all of it.
    static void xRetypeTitle(ZKPopUpView& popUp, const QString& title) {
        xClick(popUp.mapToGlobal(popUp.rect().center()), 2);
        ASSERT_TRUE(waitFor([&] { return popUp.isEditingTitle() && popUp.titleField()->hasFocus(); }));
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "100", title});
        ASSERT_TRUE(waitFor([&] { return popUp.titleField()->text() == title; }));
    }
    // Types the rest of the title and ends the entry with Return.
    void xFinishTitle(ZKPopUpView& popUp, const QString& rest) {
        xdotool({"type", "--delay", "100", rest});
        xdotool({"key", "Return"});
        ASSERT_TRUE(waitFor([&] { return !popUp.isEditingTitle(); }));
        scheduler.runPending();
    }
    void removeAllTasks() {
        for (const auto& each : model.tasksList()->tasksContainer()->allTasksArrayWithoutOther())
            model.tasksList()->tasksContainer()->deleteChild(each.get());
    }
    // The persisted task of that title; null when there is none.
    std::shared_ptr<KTTask> task(const std::string& title) {
        for (const auto& candidate : model.tasksList()->tasksContainer()->allTasksArrayWithoutOther())
            if (candidate->title() == title) return candidate;
        return nullptr;
    }

    TemporaryHome home;
    FakeScheduler scheduler{t0};
    FakeAlertPort alerts;
    UserDefaults defaults{home.path() + "/defaults.plist"};
    RecordingDesktopNotifier notifier;
    UserNotificationCenter notifications{notifier};
    KTAppModel model;
    KTAppScreens screens{model};
    std::shared_ptr<KTNavigationController> navigation;
};

TEST_F(AppScreensTest, TheFilterPanelIsTheStacksRootAndItsBackShowsTheTaskList) {
    navigation->popToRootViewController();
    ASSERT_EQ(navigation->currentController(), navigation->filterController());
    EXPECT_EQ(rows(), "[x]No tags,[x]Home,[x]Work");
    panel().backButton()->click();
    EXPECT_EQ(navigation->currentController(), navigation->tasksViewController());
}

TEST_F(AppScreensTest, TogglingTagsInThePanelChangesTheTimerScreensList) {
    navigation->popToRootViewController();
    EXPECT_EQ(popUpTitles(), "Read,Call,Plan,Other");

    clickTag(QStringLiteral("Home"));
    EXPECT_EQ(rows(), "[x]No tags,[ ]Home,[x]Work");
    EXPECT_TRUE(model.filterObject()->containsTag("Home"));
    EXPECT_EQ(popUpTitles(), "Read,Call,Other");

    clickTag(QStringLiteral("No tags"));
    EXPECT_EQ(popUpTitles(), "Other,Call") << "the selected task heads the list though hidden";
    clickTag(QStringLiteral("Home"));
    EXPECT_EQ(popUpTitles(), "Other,Call,Plan");
}

TEST_F(AppScreensTest, ALoadThatReplacesTheTaskListIsPickedUpByThePanel) {
    navigation->popToRootViewController();
    clickTag(QStringLiteral("Home"));

    // Loads as the sync engine makes them: data without a task list, then data with one, which the
    // root takes as a new item.
    const KTTasksList* before = model.tasksList().get();
    auto empty = ZKTreeItem::create<KTLocalDataTreeItem>();
    empty->tasksList()->deleteFromParent();
    model.root()->configureWithItem(*empty);
    navigation->treeItemNetworkStorageDidUpdate();
    EXPECT_EQ(model.filterObject(), nullptr);
    EXPECT_EQ(rows(), "") << "no list, no tags";
    panel().deselectAllBtn()->click();

    auto stored = ZKTreeItem::create<KTLocalDataTreeItem>();
    addTask(*stored->tasksList(), "Walk", "Home");
    addTask(*stored->tasksList(), "Mail", "Errands");
    addTask(*stored->tasksList(), "Nap", "");
    model.root()->configureWithItem(*stored);
    ASSERT_NE(model.tasksList().get(), before) << "the load was to replace the list";
    navigation->treeItemNetworkStorageDidUpdate();

    EXPECT_EQ(rows(), "[x]No tags,[x]Errands,[ ]Home") << "the new list's tags, the stored filter";
    clickTag(QStringLiteral("Errands"));
    EXPECT_TRUE(model.filterObject()->containsTag("Errands")) << "the new list's filter is edited";
    EXPECT_EQ(popUpTitles(), "Nap,Other");
}

TEST_F(AppScreensTest, TheTaskListEditsThePersistedTasksTheTimerScreenThenLists) {
    navigation->view()->show();
    auto& list = taskList();
    ASSERT_EQ(listed(list), "Read,Call,Plan,Other");

    list.addTaskButton()->click();
    ASSERT_NE(titleEditor(list), nullptr);
    QTest::keyClicks(titleEditor(list), QStringLiteral("Write"));
    QTest::keyClick(titleEditor(list), Qt::Key_Return);
    ASSERT_EQ(listed(list), "Write,Read,Call,Plan,Other");
    ASSERT_TRUE(task("Write"));

    const QModelIndex written = list.tableView()->model()->index(0, 0);
    const QPoint centre = list.tableView()->visualRect(written).center();
    QTest::mouseClick(list.tableView()->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list.tableView()->viewport(), Qt::LeftButton, {}, centre);
    // Qt's double click on a widget ends with the button held: left so, the button stayed pressed
    // for every later test of the process, and the settings window waited for its release to make
    // its rows.
    QTest::mouseRelease(list.tableView()->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_NE(titleEditor(list), nullptr);
    titleEditor(list)->selectAll();
    QTest::keyClicks(titleEditor(list), QStringLiteral("Write notes"));
    QTest::keyClick(titleEditor(list), Qt::Key_Return);
    EXPECT_EQ(listed(list), "Write notes,Read,Call,Plan,Other");
    EXPECT_FALSE(task("Write"));

    // Done through the shell's call, on the task the list shows selected.
    navigation->tasksViewController()->selectTaskWithID(task("Call")->ID());
    EXPECT_EQ(navigation->tasksViewController()->selectedTaskId(), task("Call")->ID());
    EXPECT_TRUE(navigation->tasksViewController()->checkUncheckSelectedTask());
    EXPECT_TRUE(task("Call")->isCompleted());
    EXPECT_EQ(listed(list), "Write notes,Read,Plan,Other");

    EXPECT_EQ(popUpTitles(), "Write notes,Read,Plan,Other");
}

// "Ant" and "Bee" added, the application started again over what it stored: on the timer screen
// with "Ant" shown, a double click on its title, a new title and Return added a task of that title
// and left "Ant" as it was. The fresh screen had offered entry while it had no list yet. Every way
// of ending the new title renames "Ant".
TEST_F(AppScreensTest, ARenameOnTheTimerScreenAfterAStartRenamesTheShownTaskOnTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "real keys on an X server";
    navigation->timerViewControllerAddTaskWithTitle("Ant", {});
    navigation->timerViewControllerAddTaskWithTitle("Bee", {});
    const std::string ant = task("Ant")->ID();
    const auto taskCount = [this] {
        return model.tasksList()->tasksContainer()->allTasksArrayWithoutOther().size();
    };
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Elsewhere"));
    elsewhere.setGeometry(900, 100, 200, 200);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    // X key names, or a click into another window.
    for (const char* end : {"Return", "Escape", "Tab", "click"}) {
        SCOPED_TRACE(end);
        model.tasksList()->taskByID(ant)->setTitle("Ant");
        navigation->timerViewControllerSetSelectedTaskID(ant);
        navigation->storage()->synchronizeNow();
        navigation->storage()->waitForWrites();
        scheduler.runPending();
        // Quit, and start again.
        navigation.reset();
        navigation = makeNavigation();
        navigation->firstConfigure();
        navigation->storage()->waitForWrites();
        scheduler.runPending();
        const std::size_t tasks = taskCount();
        panel().backButton()->click();
        navigation->tasksViewControllerTimerButtonDidPressed();
        auto& screen = static_cast<KTTimerViewController&>(*navigation->timerViewController()->view());
        ZKPopUpView& popUp = *screen.popUpView();
        QWidget* window = navigation->view();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_EQ(popUp.titleField()->text(), QStringLiteral("Ant"));

        ASSERT_NO_FATAL_FAILURE(xRetypeTitle(popUp, QStringLiteral("Ant renamed")));
        if (std::string(end) == "click")
            xClick(elsewhere.mapToGlobal(elsewhere.rect().center()), 1);
        else
            xdotool({"key", end});
        ASSERT_TRUE(waitFor([&] { return !popUp.isEditingTitle(); }));
        scheduler.runPending();
        EXPECT_EQ(taskCount(), tasks);
        const auto renamed = model.tasksList()->taskByID(ant);
        ASSERT_TRUE(renamed);
        EXPECT_EQ(renamed->title(), "Ant renamed");
        EXPECT_FALSE(task("Ant"));
        EXPECT_EQ(popUp.titleField()->text(), QStringLiteral("Ant renamed")) << "the screen shows the new name";
        window->hide();
    }
}

// "Read" double-clicked on the timer screen and a new title typed; before Return the selection moved
// (a link started another task, another device's selection or deletion came with a sync). The new
// title went to the task then selected: "Call", "Plan", or the default task "Other". A list left
// offering entry ended the rename half typed.
TEST_F(AppScreensTest, ARenameGoesToTheTaskShownWhenItBeganOrNowhereOnTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "real keys on an X server";
    const auto fromAnotherDevice = [this](const std::function<void(KTTasksList&)>& change) {
        change(*model.tasksList());
        navigation->treeItemNetworkStorageDidUpdate();
    };
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        std::vector<std::string> titles; // afterwards, sorted, Read's in brackets
    };
    const Case cases[] = {
        {"a link starts Call",
         [&] {
             navigation->handleApiAction("trellune:///api?action=start&id=" + task("Call")->ID());
             navigation->storage()->waitForWrites();
         },
         {"Call", "Other", "Plan", "[Read more]"}},
        {"another device selects Plan",
         [&] { fromAnotherDevice([&](KTTasksList& list) { list.setSelectedTaskId(task("Plan")->ID()); }); },
         {"Call", "Other", "Plan", "[Read more]"}},
        {"another device completes Read, the only task shown",
         [&] {
             fromAnotherDevice([&](KTTasksList& list) {
                 for (const char* title : {"Call", "Plan"}) list.tasksContainer()->deleteChild(task(title).get());
                 task("Read")->setCompletionState(3);
             });
         },
         {"Other", "[Read more]"}},
        {"another device deletes Read",
         [&] {
             fromAnotherDevice([&](KTTasksList& list) { list.tasksContainer()->deleteChild(task("Read").get()); });
         },
         {"Call", "Other", "Plan"}},
        {"another device deletes every task",
         [&] {
             fromAnotherDevice([&](KTTasksList& list) {
                 for (const auto& each : list.tasksContainer()->allTasksArrayWithoutOther())
                     list.tasksContainer()->deleteChild(each.get());
             });
         },
         {"Other"}},
    };
    QWidget* window = navigation->view();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeAllTasks();
        for (const char* title : {"Plan", "Call", "Read"}) addTask(*model.tasksList(), title, "");
        const std::string read = task("Read")->ID();
        navigation->popToRootViewController();
        panel().backButton()->click();
        navigation->tasksViewControllerTimerButtonDidPressed();
        navigation->timerViewControllerSetSelectedTaskID(read);
        scheduler.advance(1);
        auto& screen = static_cast<KTTimerViewController&>(*navigation->timerViewController()->view());
        ZKPopUpView& popUp = *screen.popUpView();
        ASSERT_EQ(popUp.titleField()->text(), QStringLiteral("Read"));

        ASSERT_NO_FATAL_FAILURE(xRetypeTitle(popUp, QStringLiteral("Read mo")));
        c.meanwhile();
        scheduler.advance(1);
        ASSERT_NE(model.tasksList()->selectedTaskId(), read);
        ASSERT_NO_FATAL_FAILURE(xFinishTitle(popUp, QStringLiteral("re")));

        std::vector<std::string> titles;
        for (const auto& each : model.tasksList()->tasksContainer()->allTasksArray())
            titles.push_back(each->ID() == read ? "[" + each->title() + "]" : each->title());
        std::ranges::sort(titles);
        EXPECT_EQ(titles, c.titles);
    }
    window->hide();
}

// "Add Work Type" in the details opens the settings' work-type editor over the details window.
TEST_F(AppScreensTest, AWorkTypeAddedInTheDetailsIsSavedThroughTheWorkTypeEditor) {
    navigation->view()->show();
    auto details = screens.makeCommentsViewController(*navigation);
    details->setParentWindow(navigation->view()->window());
    details->show();
    details->setTask(task("Plan")->ID());
    HVTaskWorkTypeCellView* cell = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QWidget* child : window->findChildren<QWidget*>())
            if (!cell) cell = dynamic_cast<HVTaskWorkTypeCellView*>(child);
    ASSERT_NE(cell, nullptr);
    HVPopUpButton& popUp = *cell->popUpButton();
    const int add = popUp.findText(QStringLiteral("Add Work Type"));
    ASSERT_GT(add, 0);
    popUp.setCurrentIndex(add);
    emit popUp.activated(add);
    auto* editor = cell->window()->findChild<KTWorkTypeSettingsWindowController*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(popUp.currentIndex(), 0) << "the pop-up shows the task's own work type meanwhile";
    editor->workTypeNameTextField()->setText(QStringLiteral("Deep"));
    editor->savePressed();
    const auto types = navigation->appSettings()->workTypesManager();
    ASSERT_EQ(types->childsCount(), 1u);
    EXPECT_EQ(task("Plan")->workTypeID(), types->childAtIndex(0)->ID());
    details->hide();
}

// The details window hidden while the look turned dark came back light on an X server but for its
// tab strip: its widgets, drawn while the sliding window's mask still hid them, showed as drawn
// before. Run on X only.
TEST_F(AppScreensTest, TheDetailsWindowHiddenWhileTheLookChangesShowsTheNewLookOnTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "drawn on an X server only";
    WiredStatusItem status(screens, defaults, *navigation);
    status.item.install();
    navigation->appSettings()->setAppAppearance(1);
    status.item.leftClick();
    taskList();
    navigation->tasksViewController()->selectTaskWithID(task("Plan")->ID());
    const auto title = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (QWidget* child : window->findChildren<QWidget*>())
                if (auto* cell = dynamic_cast<HVTextCellView*>(child); cell && cell->isVisible()) return cell;
        return static_cast<HVTextCellView*>(nullptr);
    };
    navigation->tasksViewControllerShowHideDetails();
    ASSERT_TRUE(waitFor([&] { return title() != nullptr; }));
    navigation->tasksViewControllerShowHideDetails();
    ASSERT_TRUE(waitFor([&] { return title() == nullptr; }));
    navigation->appSettings()->setAppAppearance(2);
    navigation->tasksViewControllerShowHideDetails();
    ASSERT_TRUE(waitFor([&] { return title() != nullptr; }));
    HVTextCellView* cell = title();
    QWidget* window = cell->window();
    // The field and the window's back beside it show on the screen as the window draws them now,
    // dark, once it has slid out.
    const QPoint points[] = {cell->textView()->mapTo(window, cell->textView()->rect().center()),
                             cell->mapTo(window, QPoint(cell->width() - 3, 3))};
    const QImage drawn = window->grab().toImage();
    for (const QPoint& point : points) EXPECT_LT(drawn.pixelColor(point).lightness(), 100);
    const auto shownAsDrawn = [&] {
        const QImage shown =
            window->screen()->grabWindow(0, window->x(), window->y(), window->width(), window->height()).toImage();
        return std::all_of(std::begin(points), std::end(points),
                           [&](QPoint point) { return shown.pixelColor(point) == drawn.pixelColor(point); });
    };
    EXPECT_TRUE(waitFor(shownAsDrawn));
}

// The reports, settings and account windows hidden while the look turns dark, then shown again:
// the screen shows them as they draw themselves now, dark. Run on X only.
TEST_F(AppScreensTest, AWindowHiddenWhileTheLookChangesShowsTheNewLookOnTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "drawn on an X server only";
    WiredStatusItem status(screens, defaults, *navigation);
    KTSettingsWindowServices services([this]() -> KTRootController& { return *navigation; }, audio);
    screens.setSettingsServices(&services);
    const auto settingsWindow = [this] {
        KTSettingsWindowController* settings = screens.settingsWindowController();
        return settings ? settings->window() : nullptr;
    };
    const auto accountScreen = [this, settingsWindow](int action) {
        screens.openSettingsWithLaunchAction(action);
        return settingsWindow();
    };
    struct Window {
        const char* name;
        std::function<QWidget*()> open; // shows the window as the app does; the window shown
    };
    const std::vector<Window> windows = {
        {"reports",
         [this] {
             navigation->showReports();
             return static_cast<QWidget*>(shownReports());
         }},
        {"settings",
         [this, settingsWindow] {
             navigation->showPreferences();
             return settingsWindow();
         }},
        {"log-in", [accountScreen] { return accountScreen(KTSettingsWindowOpener::Login); }},
        {"sign-up", [accountScreen] { return accountScreen(KTSettingsWindowOpener::Registration); }},
    };
    // As the window's close button does, and the reports window then goes.
    const auto closeWindow = [](QWidget& window) {
        window.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    struct Way {
        const char* name;
        std::function<void(QWidget&)> hide;
        std::function<QWidget*(QWidget*, const Window&)> showAgain;
    };
    const std::vector<Way> ways = {
        {"minimised", [](QWidget& window) { window.showMinimized(); },
         [](QWidget* window, const Window&) {
             window->showNormal();
             return window;
         }},
        {"closed", closeWindow, [](QWidget*, const Window& kind) { return kind.open(); }},
    };
    // The share of the window's pixels the screen shows clearly unlike what the window draws.
    const auto shownUnlikeDrawn = [](QWidget& window) {
        const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));
        const QImage shown = window.screen()
                                 ->grabWindow(0, origin.x(), origin.y(), drawn.width(), drawn.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        if (shown.size() != drawn.size()) return 1.0;
        qint64 unlike = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                unlike += std::abs(QColor(drawn.pixel(x, y)).lightness() -
                                   QColor(shown.pixel(x, y)).lightness()) > 40;
        return double(unlike) / double(drawn.width() * drawn.height());
    };
    const auto meanLightness = [](const QImage& image) {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += QColor(image.pixel(x, y)).lightness();
        return sum / (qint64(image.width()) * image.height());
    };
    const auto onScreen = [](QWidget* window) {
        return window && window->isVisible() && !window->isMinimized() && window->windowHandle() &&
               window->windowHandle()->isExposed();
    };
    for (const Window& kind : windows)
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + " " + way.name);
            navigation->appSettings()->setAppAppearance(1);
            QPointer<QWidget> window = kind.open();
            ASSERT_TRUE(waitFor([&] { return onScreen(window); }));
            ASSERT_TRUE(waitFor([&] { return shownUnlikeDrawn(*window) < 0.01; }))
                << "light, before the change";
            way.hide(*window);
            ASSERT_TRUE(waitFor(
                [&] { return !window || !window->windowHandle() || !window->windowHandle()->isExposed(); }));
            navigation->appSettings()->setAppAppearance(2);
            window = way.showAgain(window.data(), kind);
            ASSERT_TRUE(waitFor([&] { return onScreen(window); }));
            EXPECT_LT(meanLightness(window->grab().toImage()), 100) << "the window draws itself dark";
            double unlike = 1;
            EXPECT_TRUE(waitFor([&] { return (unlike = shownUnlikeDrawn(*window)) < 0.01; }))
                << unlike * 100 << " % of the screen's pixels are not what the window draws";
            closeWindow(*window);
        }
    screens.setSettingsServices(nullptr);
}

TEST_F(AppScreensTest, ALoadThatReplacesTheTaskListShowsTheNewTasks) {
    auto& list = taskList();
    ASSERT_EQ(listed(list), "Read,Call,Plan,Other");

    auto stored = ZKTreeItem::create<KTLocalDataTreeItem>();
    addTask(*stored->tasksList(), "Walk", "");
    addTask(*stored->tasksList(), "Nap", "");
    model.root()->configureWithItem(*stored);
    navigation->treeItemNetworkStorageDidUpdate();

    EXPECT_EQ(listed(list), "Nap,Walk,Other");
    navigation->tasksViewController()->addButtonDidPressed();
    QTest::keyClick(titleEditor(list), Qt::Key_Return);
    EXPECT_EQ(model.tasksList()->tasksContainer()->allTasksArrayWithoutOther().size(), 3u)
        << "added to the loaded list";
}

TEST_F(AppScreensTest, SyncWhileLoggedOutAsksToLogInAndOpensTheSettingsWindow) {
    taskList();
    for (const auto& [button, action] :
         std::vector<std::pair<int, std::optional<int>>>{{2, std::nullopt},
                                                         {1, KTSettingsWindowOpener::Registration},
                                                         {0, KTSettingsWindowOpener::Login}}) {
        SCOPED_TRACE(button);
        navigation->tasksViewController()->syncButtonDidPressed();
        ASSERT_EQ(alerts.pendingCount(), 1u);
        EXPECT_EQ(alerts.shown().back().message, "Please log in first to enable the sync feature");
        alerts.answer(button);
        EXPECT_EQ(screens.settingsLaunchAction(), action);
    }
    bool shown = false;
    for (auto* window : QApplication::topLevelWidgets())
        shown |= window->isVisible() && window->windowTitle() == QStringLiteral("Settings");
    EXPECT_TRUE(shown);
    screens.closeSettingsWindow();
    EXPECT_EQ(screens.settingsLaunchAction(), std::nullopt);
}

// Logged in, the sync button and Ctrl+S showed "Please log in first to enable the sync feature"
// and synced nothing: the task list screen answered no session.
TEST_F(AppScreensTest, LoggedInTheSyncButtonAndCtrlSSyncAndTurnTheButton) {
    FakeReachability online;
    InMemoryServer server;
    navigation.reset();
    navigation = makeNavigation({[] { return std::make_unique<LocalDataRootModel>(); },
                                 [&] {
                                     auto side = std::make_unique<InMemoryServerSide>(server, defaults);
                                     side->setLoggedIn("ann@example.com");
                                     return std::make_unique<NetworkSyncStorage>(
                                         Paths::documents(), defaults, std::move(side),
                                         KTLocalDataTreeItem::treeItemClass());
                                 }});
    // The engine's file work (the read, each upload's encoding) takes no virtual time.
    const auto background = scheduler.waitForBackground([this] { navigation->storage()->waitForWrites(); });
    navigation->firstConfigure();
    scheduler.advance(1); // the read, and the sync asked for at start
    auto& list = taskList();
    ASSERT_FALSE(list.syncControl()->synking());
    FakeMenuHost host;
    KTMenuCommands menu(*navigation, host);
    QAction* ctrlS = nullptr;
    for (QAction* action : menu.findChildren<QAction*>())
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_S)) ctrlS = action;
    ASSERT_NE(ctrlS, nullptr);

    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"the sync button", [&] { list.syncControl()->click(); }},
        {"Ctrl+S", [&] { ctrlS->trigger(); }},
    };
    for (const auto& [name, press] : ways) {
        SCOPED_TRACE(name);
        const int loads = server.loadCount;
        press();
        scheduler.advance(0.1); // the request's debounce
        EXPECT_TRUE(alerts.shown().empty()) << alerts.shown().front().message;
        EXPECT_TRUE(list.syncControl()->synking());
        scheduler.advance(1);
        EXPECT_EQ(server.loadCount, loads + 1);
        EXPECT_FALSE(list.syncControl()->synking());
    }
    EXPECT_EQ(screens.settingsLaunchAction(), std::nullopt) << "no login screen for a logged-in user";
}

TEST_F(AppScreensTest, ASettingsWindowTheUserClosedIsNotClosedOrDrivenByTheLogInQuestionLater) {
    taskList();
    navigation->tasksViewController()->syncButtonDidPressed();
    alerts.answer(0);
    ASSERT_EQ(screens.settingsLaunchAction(), KTSettingsWindowOpener::Login);
    QWidget* settings = nullptr;
    for (auto* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == QStringLiteral("Settings")) settings = window;
    ASSERT_NE(settings, nullptr);

    settings->close();
    EXPECT_EQ(screens.settingsLaunchAction(), std::nullopt);
    // Opened again from the timer screen's menu, then the user leaves the list.
    screens.showWindow(KTScreenFactory::Window::Settings);
    EXPECT_EQ(screens.settingsLaunchAction(), std::nullopt);
    screens.closeSettingsWindow();
    EXPECT_TRUE(settings->isVisible());
}

TEST_F(AppScreensTest, TheSettingsEntryOpensTheSettingsWindowOverTheModelAndItAndReportsCloseEachOther) {
    KTSettingsWindowServices services([this]() -> KTRootController& { return *navigation; }, audio);
    screens.setSettingsServices(&services);
    navigation->showPreferences();
    KTSettingsWindowController* settings = screens.settingsWindowController();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->window()->isVisible());
    EXPECT_EQ(settings->window()->windowTitle(), "Settings");
    settings->setingsController().settingsLogic().settingsComoBoxRowDidEnteredValue("pomodoroLenght", 45);
    EXPECT_EQ(navigation->settings()->pomodoroLenght(), 45u);

    // Launch at startup reset behind the window (its autostart entry failed) shows unticked at once.
    auto& screen = settings->setingsController();
    screen.settingsLogic().checkBoxCellValueDidChangeTo("runOnStart", true);
    navigation->settings()->setRunOnStart(false);
    EXPECT_FALSE(screen.cellForKey("runOnStart")->findChild<QCheckBox*>("checkBox")->isChecked());

    navigation->showReports();
    EXPECT_EQ(screens.settingsWindowController(), nullptr);
    EXPECT_NE(shownReports(), nullptr);
    navigation->showPreferences();
    ASSERT_NE(screens.settingsWindowController(), nullptr);
    EXPECT_EQ(shownReports(), nullptr) << "opening Settings closes Reports";
    screens.setSettingsServices(nullptr);
    EXPECT_EQ(screens.settingsWindowController(), nullptr);
}

// "Skip interval", chosen once the work interval a new "Long break after" asked about had ended,
// skipped the break that came next: the one auto-repeat started or the one the user started
// meanwhile. A pause in between leaves it the interval asked about.
TEST_F(AppScreensTest, ALateSkipIntervalSkipsOnlyTheIntervalItWasAskedAbout) {
    KTSettingsWindowServices services([this]() -> KTRootController& { return *navigation; }, audio);
    screens.setSettingsServices(&services);
    navigation->showPreferences();
    auto& logic = screens.settingsWindowController()->setingsController().settingsLogic();
    KTAppSettings& settings = *navigation->settings();
    const auto timer = model.tasksList()->timer();
    const double work = double(settings.pomodoroLenght()) * 60;
    const auto roundButton = [this] { navigation->timerViewControllerStartStopTimerButtonPressed(); };
    struct Case {
        const char* name;
        bool autorepeat;
        std::function<void()> meanwhile;
        bool skipped;
    };
    const Case cases[] = {
        {"paused", false,
         [&] {
             roundButton();
             scheduler.advance(60);
         },
         true},
        {"ended, auto-repeat started the break", true, [&] { scheduler.advance(work + 1); }, false},
        {"ended, the user started the break", false,
         [&] {
             scheduler.advance(work + 1);
             roundButton();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setIsAutorepeatEnabled(false);
        if (timer->completionState() != ZKTimerState::Idle) timer->skip();
        timer->startSkipRest(true);
        settings.setIsAutorepeatEnabled(c.autorepeat);
        ASSERT_EQ(timer->completionState(), ZKTimerState::Running);
        ASSERT_FALSE(timer->isRest());

        const std::uint64_t count = settings.pomodorosInPeriodCount() + 1;
        logic.settingsComoBoxRowDidEnteredValue("pomodorosInPeriodCount", count);
        scheduler.runPending();
        ASSERT_EQ(alerts.pendingCount(), 1u);
        c.meanwhile();
        alerts.answer(0);
        EXPECT_EQ(settings.pomodorosInPeriodCount(), count);
        if (c.skipped) {
            EXPECT_EQ(timer->completionState(), ZKTimerState::Idle) << "the work was skipped";
        } else {
            EXPECT_EQ(timer->completionState(), ZKTimerState::Running) << "the break runs on";
            EXPECT_TRUE(timer->isRest());
        }
    }
    screens.setSettingsServices(nullptr);
}

// The first sync after a login asks which data to keep, on the window then active: the settings
// window the user logged in with. A window that goes takes its question along, answered as Escape
// would: here "Logout", which the user never chose.
TEST_F(AppScreensTest, AQuestionOnTheSettingsWindowKeepsTheWindowUntilItIsAnswered) {
    KTSettingsWindowServices services([this]() -> KTRootController& { return *navigation; }, audio);
    screens.setSettingsServices(&services);
    QtAlertPort port;
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Reports opened", [&] { navigation->showReports(); }},
        {"Settings opened again", [&] { navigation->showPreferences(); }},
        {"the task list left after the log-in question", [&] { screens.closeSettingsWindow(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        screens.openSettingsWithLaunchAction(KTSettingsWindowOpener::Login);
        QWidget* window = screens.settingsWindowController()->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        std::vector<int> answers;
        port.show({"", "What data do you want to use?", "",
                   {"Sync using Server Data", "Sync using Local Data", "Logout"},
                   AlertPort::Style::Informational},
                  [&answers](int index) { answers.push_back(index); });
        QPointer<QMessageBox> box = window->findChild<QMessageBox*>();
        ASSERT_TRUE(box);

        leave();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(answers, std::vector<int>{}) << "2 is Logout";
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == "Sync using Server Data") button->click();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, std::vector<int>{0});
    }
    screens.setSettingsServices(nullptr);
}

// A file where the autostart folder goes: no permission is needed to make the entry fail, so this
// holds when the tests run as root.
TEST_F(AppScreensTest, LaunchAtStartupThatCannotWriteItsEntryAlertsAndEndsUnticked) {
    const std::string folder = home.path() + "/config/autostart";
    std::filesystem::create_directories(home.path() + "/config");
    std::ofstream(folder) << "not a folder";
    XdgAutostart autostart("/usr/bin/trellune-pro");
    RecordingStatusPresenter status{journal};
    FakeDeepLinkEntry links;
    FakeKeyValueStore keyValueStore{journal};
    FakeWidgetReload widgets{journal};
    ShellJournal bindings;
    FakeShortcutBinder shortcuts{bindings};
    AppDelegate delegate({status, links, autostart, keyValueStore, application, widgets, maker, shortcuts},
                         [this] { return navigation = makeNavigation(); }, defaults);
    delegate.navigationController();
    navigation->storage()->waitForWrites(); // the working copy's read, answered through the loop
    scheduler.runPending();
    KTSettingsWindowServices services([this]() -> KTRootController& { return *navigation; }, audio);
    screens.setSettingsServices(&services);
    navigation->showPreferences();
    auto& screen = screens.settingsWindowController()->setingsController();

    screen.cellForKey("runOnStart")->findChild<QCheckBox*>("checkBox")->click();
    scheduler.runPending();
    QCoreApplication::processEvents();

    EXPECT_FALSE(screen.cellForKey("runOnStart")->findChild<QCheckBox*>("checkBox")->isChecked());
    EXPECT_FALSE(navigation->settings()->runOnStart());
    EXPECT_EQ(alerts.shown().size(), 1u);
    if (!alerts.shown().empty()) {
        EXPECT_EQ(alerts.shown()[0].message, "Unable to enable launch at startup");
    }
    std::ifstream kept(folder);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not a folder");
    screens.setSettingsServices(nullptr);
}

TEST_F(AppScreensTest, ASyncThatEndsAfterTheListWasLeftLetsTheNextSyncTurnItsControl) {
    auto& list = taskList();
    navigation->treeItemStartSync();
    ASSERT_TRUE(list.syncControl()->synking());
    list.filtersButton()->click();
    ASSERT_EQ(navigation->currentController(), navigation->filterController());
    navigation->treeItemFinishSync();

    EXPECT_EQ(&taskList(), &list);
    navigation->treeItemStartSync();
    EXPECT_TRUE(list.syncControl()->synking());
}

// Coming back, the list cuts a turn left over from a sync that ended while it was away, and a sync
// still shown turns afresh from upright.
TEST_F(AppScreensTest, TheTaskListAboutToAppearRestartsItsSyncControl) {
    auto& list = taskList();
    ZKSyncControl* control = list.syncControl();
    navigation->treeItemStartSync();
    list.filtersButton()->click();
    navigation->treeItemFinishSync();
    control->animation()->setCurrentTime(600);
    ASSERT_TRUE(control->isAnimating()) << "the turn runs on while the list is away";
    taskList();
    EXPECT_FALSE(control->isAnimating());
    EXPECT_EQ(control->syncControlCellView()->rotation(), 0);

    navigation->treeItemStartSync();
    control->animation()->setCurrentTime(600);
    list.zkViewControllerWillAppear();
    EXPECT_TRUE(control->synking());
    EXPECT_TRUE(control->isAnimating());
    EXPECT_EQ(control->animation()->currentTime(), 0);
    navigation->treeItemFinishSync();
}

// The address a phrase of the text links to; "no link" when it is plain text.
QString linkOf(QTextBrowser* view, const QString& phrase) {
    const QTextCursor found = view->document()->find(phrase);
    if (found.isNull()) return QStringLiteral("no phrase");
    QTextCursor inside(view->document());
    inside.setPosition(found.selectionStart() + 1);
    return inside.charFormat().isAnchor() ? inside.charFormat().anchorHref() : QStringLiteral("no link");
}

// The sign-up screen links the pages of the configured web site and the account screens get the
// configured support address; with nothing configured no phrase links anywhere.
TEST_F(AppScreensTest, TheAccountScreensUseTheMakersConfiguredAddressesAndLinkNothingWithoutThem) {
    KTSettingsWindowServices services([this]() -> KTRootController& { return *navigation; }, audio);
    screens.setSettingsServices(&services);
    struct Restore {
        ~Restore() { ZKOmbrelyn::setSettings({}); }
    } restore;
    struct Case {
        std::string site, support;
        QString terms, privacy;
    };
    for (const Case& expected :
         {Case{"https://maker.example", "help@maker.example", "https://maker.example/terms-of-use.html",
               "https://maker.example/privacy-policy.html"},
          Case{"", "", "no link", "no link"}}) {
        SCOPED_TRACE(expected.site);
        ZKServicesSettings settings;
        settings.webSite = expected.site;
        settings.supportEmail = expected.support;
        ZKOmbrelyn::setSettings(settings);
        EXPECT_EQ(services.accountLinks().supportEmail, expected.support);

        screens.openSettingsWithLaunchAction(KTSettingsWindowOpener::Registration);
        auto* top = dynamic_cast<KTAccountScreen*>(
            screens.settingsWindowController()->navigationController().currentController());
        auto* signUp = top ? dynamic_cast<GURegisterViewController*>(&top->screen()) : nullptr;
        ASSERT_TRUE(signUp && signUp->termOfUseTextView() && signUp->privacyPolicyTextView());
        EXPECT_EQ(linkOf(signUp->termOfUseTextView(), "Terms of Use"), expected.terms);
        EXPECT_EQ(linkOf(signUp->privacyPolicyTextView(), "Privacy Policy"), expected.privacy);
        screens.closeSettingsWindow();
    }
    screens.setSettingsServices(nullptr);
}

TEST_F(AppScreensTest, TheReportsWindowShowsTheModelsWorkAndFollowsItOnItsOwnTick) {
    screens.showWindow(KTScreenFactory::Window::Reports);
    KTReportsWindowController* reports = shownReports();
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->statistics().first(), QStringLiteral("0"));

    auto& records = *model.tasksList()->pomodorosContainer();
    const auto task = model.tasksList()->tasksContainer()->allTasksArray().front();
    records.addChild(KTPomodorosContainer::pomodoroWith(1500, task->ID(), t0 - 3600), records.totalChildsCount());
    records.sortPomodoros();
    scheduler.advance(0.5);
    EXPECT_EQ(reports->statistics().first(), QStringLiteral("1"));
}

// The reports window followed the model only on the timer screen's refresh: once the user went
// back to the task list (which releases the timer screen) and closed the main window, a completed
// interval and a renamed task never reached the open window.
TEST_F(AppScreensTest, TheOpenReportsWindowFollowsTheModelWithTheTimerScreenGone) {
    navigation->view()->show();
    navigation->pushTimerViewControllerAnimated(false);
    ASSERT_NE(navigation->timerViewController(), nullptr);
    auto& timerScreen = static_cast<KTTimerViewController&>(*navigation->timerViewController()->view());
    timerScreen.reportsButtonDidPressed();
    KTReportsWindowController* reports = shownReports();
    ASSERT_NE(reports, nullptr);
    QTest::mouseClick(timerScreen.timerButton(), Qt::LeftButton, {}, timerScreen.timerButton()->rect().center());
    ASSERT_EQ(model.tasksList()->timer()->completionState(), ZKTimerState::Running);
    timerScreen.tasksListButtonDidPressed();
    ASSERT_EQ(navigation->timerViewController(), nullptr);
    navigation->view()->window()->hide();

    scheduler.advance(navigation->settings()->pomodoroLenght() * 60 + 1);
    EXPECT_EQ(reports->statistics().first(), QStringLiteral("1"));

    // The interval's task chosen in the window, then renamed with the timer stopped.
    if (model.tasksList()->timer()->completionState() == ZKTimerState::Running) navigation->startTimer();
    ASSERT_NE(model.tasksList()->timer()->completionState(), ZKTimerState::Running);
    ZKPopUpView* tasks = reports->tasksPopUpView();
    tasks->setIndexOfSelectElement(1);
    tasks->delegate()->popUpViewDidSelectElementWithIndex(tasks, 1);
    const QString chosen = tasks->titleField()->text();
    const auto renamed = task(chosen.toStdString());
    ASSERT_TRUE(renamed) << chosen.toStdString();
    renamed->setTitle("Renamed");
    scheduler.advance(1);
    EXPECT_EQ(tasks->titleField()->text(), QStringLiteral("Renamed"));
}

// The window's refresh is one repeating job of its own: shown again it gains none, and it ends with
// the window however the window goes.
TEST_F(AppScreensTest, TheReportsWindowsRefreshEndsWithTheWindowHoweverItGoes) {
    // What stays queued once passing delays have run.
    const auto queued = [this] {
        scheduler.advance(1);
        return scheduler.pendingCount();
    };
    scheduler.advance(10); // the start's own delays
    const std::size_t idle = queued();
    const std::vector<std::pair<const char*, std::function<void(KTAppScreens&, QWidget&)>>> ways = {
        {"closed by the user", [](KTAppScreens&, QWidget& window) { window.close(); }},
        {"closed by another window", [](KTAppScreens& owner, QWidget&) { owner.showWindow(KTScreenFactory::Window::About); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        screens.showWindow(KTScreenFactory::Window::Reports);
        const QPointer<KTReportsWindowController> first = shownReports();
        ASSERT_TRUE(first);
        screens.showWindow(KTScreenFactory::Window::Reports);
        const QPointer<KTReportsWindowController> reports = shownReports();
        ASSERT_TRUE(reports);
        EXPECT_NE(reports.data(), first.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(first);
        EXPECT_EQ(queued(), idle + 1);
        leave(screens, *reports);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(reports);
        EXPECT_EQ(queued(), idle);
    }

    // Quitting: the screens go with the window open.
    auto owner = std::make_unique<KTAppScreens>(model);
    owner->showWindow(KTScreenFactory::Window::Reports);
    const QPointer<KTReportsWindowController> reports = shownReports();
    ASSERT_TRUE(reports);
    owner.reset();
    EXPECT_FALSE(reports);
    EXPECT_EQ(queued(), idle);
}

// The model goes before the screens at quitting: an open window's refresh then finds no task list.
TEST_F(AppScreensTest, TheOpenReportsWindowOutlivesTheModel) {
    screens.showWindow(KTScreenFactory::Window::Reports);
    KTReportsWindowController* reports = shownReports();
    ASSERT_NE(reports, nullptr);
    navigation.reset();
    scheduler.advance(1);
    EXPECT_EQ(reports->statistics().first(), QStringLiteral("0"));
}

// Choosing Reports with the window open brought that window forward as it was, pie chart and all;
// the choice closes it and opens a new one, which starts again from the stored choices.
TEST_F(AppScreensTest, ChoosingReportsWithTheWindowOpenOpensAFreshOne) {
    screens.showWindow(KTScreenFactory::Window::Reports);
    const QPointer<KTReportsWindowController> first = shownReports();
    ASSERT_TRUE(first);
    first->control()->selectTab(1, true);
    ASSERT_EQ(first->model().type(), 1);
    screens.showWindow(KTScreenFactory::Window::Reports);
    KTReportsWindowController* second = shownReports();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(second->model().type(), 0);
    EXPECT_TRUE(second->barChartView()->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);

    // So does the about window.
    const auto shownAbout = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == localized("About")) return window;
        return static_cast<QWidget*>(nullptr);
    };
    // A pop-up of the window the choice replaces goes with it, and the next refresh reaches only
    // the new window.
    second->popUpView()->showDropList();
    ASSERT_TRUE(second->popUpView()->dropList()->isVisible());
    const QPointer<QWidget> dropList = second->popUpView()->dropList();
    const QPointer<KTReportsWindowController> replaced = second;
    screens.showWindow(KTScreenFactory::Window::Reports);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(dropList);
    ASSERT_NE(shownReports(), nullptr);
    scheduler.advance(1);
    EXPECT_TRUE(shownReports()->barChartView()->isVisible());

    screens.showWindow(KTScreenFactory::Window::About);
    const QPointer<QWidget> about = shownAbout();
    ASSERT_TRUE(about);
    screens.showWindow(KTScreenFactory::Window::About);
    EXPECT_NE(shownAbout(), nullptr);
    EXPECT_NE(shownAbout(), about.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(about);
}

// The refresh runs every half second for as long as the window is open, and a rebuild under a tag
// filter costs a tenth of a second at design scale: a running timer that records nothing must not
// rebuild the charts nor close the drop list the user is choosing from.
TEST_F(AppScreensTest, TheOpenReportsWindowRebuildsOnlyWhenTheRecordsChange) {
    auto& records = *model.tasksList()->pomodorosContainer();
    const auto task = model.tasksList()->tasksContainer()->allTasksArray().front();
    records.addChild(KTPomodorosContainer::pomodoroWith(1500, task->ID(), t0 - 3600), records.totalChildsCount());
    records.sortPomodoros();
    screens.showWindow(KTScreenFactory::Window::Reports);
    KTReportsWindowController* reports = shownReports();
    ASSERT_NE(reports, nullptr);
    reports->control()->selectTab(1, true);
    const auto built = reports->legendView()->entries();
    ASSERT_EQ(built.size(), 1u);
    navigation->startTimer();
    ASSERT_EQ(model.tasksList()->timer()->completionState(), ZKTimerState::Running);
    reports->popUpView()->showDropList();
    ASSERT_TRUE(reports->popUpView()->dropList()->isVisible());

    scheduler.advance(60);
    EXPECT_EQ(reports->legendView()->entries(), built);
    EXPECT_TRUE(reports->popUpView()->dropList()->isVisible());

    scheduler.advance(navigation->settings()->pomodoroLenght() * 60);
    EXPECT_EQ(reports->statistics().first(), QStringLiteral("2"));
    EXPECT_NE(reports->legendView()->entries(), built);
}

TEST_F(AppScreensTest, TheModelIsGoneWithItsController) {
    ASSERT_TRUE(model.root());
    ASSERT_EQ(model.tagsContainer(), model.tasksList()->tagsContainer());
    ASSERT_EQ(model.hvSettings(), model.root()->hvSettings());
    navigation.reset();
    EXPECT_FALSE(model.root());
    EXPECT_FALSE(model.tasksList());
    EXPECT_FALSE(model.filterObject());
    EXPECT_FALSE(model.tagsContainer());
}

// The first task typed into the offered entry: a work interval recorded or a sync ending meanwhile
// put the placeholder back over the field, which lost the keyboard and added the half-typed title;
// the rest of the typing went nowhere.
TEST_F(AppScreensTest, AFirstTaskTypedWhileTheScreenRefreshesIsAddedWholeOnTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "real keys on an X server";
    const double work = double(navigation->settings()->pomodoroLenght()) * 60;
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"a work interval ends", [&] { scheduler.advance(work + 1); }},
        {"a sync ends", [&] { navigation->treeItemNetworkStorageDidUpdate(); }},
    };
    QWidget* window = navigation->view();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    panel().backButton()->click();
    navigation->tasksViewControllerTimerButtonDidPressed();
    auto& screen = static_cast<KTTimerViewController&>(*navigation->timerViewController()->view());
    ZKPopUpView& popUp = *screen.popUpView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeAllTasks();
        navigation->timerViewControllerStartStopTimerButtonPressed();
        scheduler.advance(1);
        ASSERT_FALSE(popUp.placeHolderString()->isHidden());

        xClick(popUp.mapToGlobal(popUp.rect().center()), 1);
        ASSERT_TRUE(waitFor([&] { return popUp.isEditingTitle() && popUp.titleField()->hasFocus(); }));
        xdotool({"type", "--delay", "100", "Buy mi"});
        ASSERT_TRUE(waitFor([&] { return popUp.titleField()->text() == QStringLiteral("Buy mi"); }));
        c.meanwhile();
        scheduler.advance(1);
        ASSERT_NO_FATAL_FAILURE(xFinishTitle(popUp, QStringLiteral("lk")));
        std::vector<std::string> titles;
        for (const auto& each : model.tasksList()->tasksContainer()->allTasksArrayWithoutOther())
            titles.push_back(each->title());
        EXPECT_EQ(titles, std::vector<std::string>{"Buy milk"});
        EXPECT_TRUE(popUp.placeHolderString()->isHidden());
        EXPECT_EQ(popUp.titleField()->text(), QStringLiteral("Buy milk"));
        const auto timer = model.tasksList()->timer();
        if (timer->completionState() != ZKTimerState::Idle) timer->skip();
    }
    window->hide();
}

} // namespace
