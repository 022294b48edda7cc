/*
 * Sets up a task list screen for tests and reads back what its table shows. The fixture stands
 * between the parts: the list asks it for the settings and whether to hide "Other", and the screen
 * asks it for the list and the settings. Tests add tasks to the real container and then look up
 * rows through the table's model, by title.
 */
#pragma once

#include "screens/KTTasksViewController.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTDefaultTask.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tasks/KTTasksListCallBack.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeTasksScreenPorts.h"
#include "tests/support/TemporaryFolder.h"

#include <QModelIndex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A task list screen over a real task list, with the navigation controller's side and the
// settings window recorded. Tasks are added at the end of the list ("Other" last while shown).
// Time and alerts are fakes.
class TaskListScreenFixture : public KTTasksListCallBack, public KTTasksViewDataSource {
  public:
    // The settings are filled in before the list gets its call-back, since the call-back answers
    // from them. The container is loaded before the screen exists, so the screen starts on a
    // complete list.
    TaskListScreenFixture() {
        settings->setPomodoroLenght(25);
        settings->setIsDefaultTaskVisible(false);
        list->setCallBack(this);
        list->beginObservation();
        list->tasksContainer()->loadOrCreateFilterObject();
        screen = std::make_unique<KTTasksViewController>(opener);
        screen->setDataSource(this);
        screen->setDelegate(&delegate);
    }
    // The screen is cut off from the delegate and data source and destroyed first, while both
    // still exist. The list is shared and may outlive the fixture, so its pointer back to this
    // object is cleared as well.
    ~TaskListScreenFixture() override {
        screen->setDelegate(nullptr);
        screen->setDataSource(nullptr);
        screen.reset();
        list->setCallBack(nullptr);
    }

    std::shared_ptr<KTTask> addTask(const std::string& title) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setTitle(title);
        task->setNeedsReloading(false);
        task->setIsSyncingWithPomodoro(true);
        // The current child count serves as the insert position, which puts the task after the
        // existing ones.
        list->tasksContainer()->addChild(task, list->tasksContainer()->totalChildsCount());
        return task;
    }
    // "Other" is hidden unless a test shows it.
    void showOther() {
        settings->setIsDefaultTaskVisible(true);
        // The cached lists were built while "Other" was hidden; clearing them makes the list ask
        // tasksListShouldHideOther again.
        list->clearCahedListsWithOther();
    }
    std::shared_ptr<KTTask> other() { return list->tasksContainer()->defaultTask(); }

    // The titles the table shows, in row order, joined by commas.
    std::string shownTitles() const {
        std::string shown;
        auto* model = screen->tableView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown += (row ? "," : "") + model->index(row, 0).data().toString().toStdString();
        return shown;
    }
    int rowOf(const std::string& title) const {
        auto* model = screen->tableView()->model();
        // The first match wins if titles repeat. With no match the result is -1, which indexOf
        // passes on to the model as the row.
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString().toStdString() == title) return row;
        return -1;
    }
    QModelIndex indexOf(const std::string& title) const {
        return screen->tableView()->model()->index(rowOf(title), 0);
    }

    // ---- The task list's call-back and the data source -------------------------------------------
    bool tasksListShouldHideOther(const KTTasksList&) override { return !settings->isDefaultTaskVisible(); }
    KTAppSettings* tasksList_appSettings(const KTTasksList&) override { return settings.get(); }
    KTTasksList* tasksList() override { return list.get(); }
    KTAppSettings* appSettings() override { return settings.get(); }

    // The folder comes first because the environment variable takes its path, and both precede the
    // settings and the list, so these are created with the variable already pointing at the
    // temporary folder. Destruction runs the other way round, so the folder goes last.
    TemporaryFolder home;
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeScheduler scheduler;
    FakeAlertPort alerts;
    std::shared_ptr<KTAppSettings> settings = ZKTreeItem::create<KTAppSettings>();
    std::shared_ptr<KTTasksList> list = ZKTreeItem::create<KTTasksList>();
    FakeTasksViewDelegate delegate;
    FakeSettingsWindowOpener opener;
    std::unique_ptr<KTTasksViewController> screen;
};
