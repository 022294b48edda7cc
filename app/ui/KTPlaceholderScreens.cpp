/*
 * Builds simple Qt screens that let the navigation be used: each is a titled column of buttons
 * whose clicks call the owning KTNavigationController. A page is created in loadView, with
 * makePage and addButton doing the shared work. The timer screen also redraws itself on a
 * repeating schedule and opens small windows of its own. Screens hold the controller by reference,
 * so it must be there whenever a button or the schedule fires. The factory methods at the end hand
 * out a new object at each call.
 */
#include "KTPlaceholderScreens.h"

#include "KTNavigationController.h"
#include "KTPomodoroTimer.h"
#include "Localized.h"

#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr QSize kScreenSize(320, 420);

// The page has no parent, so it belongs to the caller. The layout comes back through the reference
// parameter and is deleted with the page.
QWidget* makePage(const QString& title, QVBoxLayout*& layout) {
    auto* page = new QWidget;
    page->resize(kScreenSize);
    page->setAutoFillBackground(true);
    layout = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setAlignment(Qt::AlignCenter);
    // Plain text keeps Qt from reading markup into a title.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return page;
}

template <typename Action>
void addButton(QWidget* page, QVBoxLayout* layout, const char* title, Action action) {
    auto* button = new QPushButton(localized(title), page);
    // With the page as context object, the connection ends when the page is destroyed and the
    // action can't run after that.
    QObject::connect(button, &QPushButton::clicked, page, action);
    layout->addWidget(button);
}

class FilterPlaceholder : public KTBaseViewController {
  public:
    explicit FilterPlaceholder(KTNavigationController& owner) : owner_(owner) {}

  protected:
    QWidget* loadView() override {
        QVBoxLayout* layout = nullptr;
        QWidget* page = makePage(localized("Filters"), layout);
        addButton(page, layout, "Back", [this] { owner_.filterControllerBackButtonDidPress(); });
        return page;
    }

  private:
    KTNavigationController& owner_;
};

class TasksPlaceholder : public KTTasksScreen {
  public:
    explicit TasksPlaceholder(KTNavigationController& owner) : owner_(owner) {}

    void setAnimateLoader(bool) override {}
    std::string searchString() const override { return {}; }
    void deleteButtonPressed() override {}
    void pasteFromBuffer() override {}
    std::optional<std::string> selectedTaskId() const override {
        // No list gives an empty optional, which is how callers tell that there is no model to
        // ask.
        auto* list = tasksList();
        return list ? std::optional(list->selectedTaskId()) : std::nullopt;
    }
    void updateTaskCardButton() override {}
    void setFocusToTable() override {}
    bool checkUncheckSelectedTask() override { return false; }
    void addButtonDidPressed() override {}
    void selectTaskWithID(const std::string&) override {}
    void setFocusToSearchField() override {}
    void syncButtonDidPressed() override { owner_.tasksViewControllerNeedSync(); }

  protected:
    QWidget* loadView() override {
        QVBoxLayout* layout = nullptr;
        QWidget* page = makePage(localized("Task list"), layout);
        addButton(page, layout, "Filters", [this] { owner_.tasksViewControllerFilterButtonDidPressed(); });
        addButton(page, layout, "Timer", [this] { owner_.tasksViewControllerTimerButtonDidPressed(); });
        addButton(page, layout, "Details", [this] { owner_.tasksViewControllerShowHideDetails(); });
        return page;
    }

  private:
    KTNavigationController& owner_;
};

// Has two lifetimes to keep apart: the screen object, which alive_ stands for, and the widgets,
// which may be missing or already destroyed. The QPointer members turn null when their widget
// goes.
class TimerPlaceholder : public KTTimerScreen {
  public:
    TimerPlaceholder(KTNavigationController& owner, std::function<void()> quit)
        : owner_(owner), quit_(std::move(quit)) {
        // Refreshes while the screen lives: it is released when it leaves the stack.
        Scheduler::main().repeat(0.5, alive_, [this] { update(); });
    }
    // The extra window has no parent widget, so nothing else would delete it with the screen.
    ~TimerPlaceholder() override { delete window_; }

    void update() override {
        // The schedule starts in the constructor, so it can fire before loadView has made the
        // label.
        if (!time_) return;
        auto timer = owner_.currentTimer();
        // Overdue or absent timers show as 00:00. Otherwise 1499 seconds gives 24:59, and 5400
        // gives 90:00, since minutes aren't split into hours.
        const long long left = timer ? std::max(0LL, static_cast<long long>(timer->timeIntervalToEnd())) : 0;
        time_->setText(QString::asprintf("%02lld:%02lld", left / 60, left % 60));
    }
    void reportsButtonDidPressed() override { openWindow("Reports"); }
    void settingsButtonDidPressed() override { openWindow("Settings"); }
    void createNewTask() override {}
    void doneButtonDidPressed() override {}

  protected:
    QWidget* loadView() override {
        QVBoxLayout* layout = nullptr;
        QWidget* page = makePage(localized("Timer"), layout);
        time_ = new QLabel(page);
        time_->setAlignment(Qt::AlignCenter);
        QFont font = time_->font();
        font.setPixelSize(40);
        time_->setFont(font);
        layout->addWidget(time_);
        addButton(page, layout, "Start / Pause", [this] {
            owner_.timerViewControllerStartStopTimerButtonPressed();
            // Shows the result at once instead of at the next half-second refresh.
            update();
        });
        addButton(page, layout, "Task list",
                  [this] { owner_.timerViewControllerTasksListButtonDidPressed(); });
        addButton(page, layout, "Reports", [this] { reportsButtonDidPressed(); });
        addButton(page, layout, "Export to CSV", [this] { exportToCSV(); });
        addButton(page, layout, "Settings", [this] { settingsButtonDidPressed(); });
        addButton(page, layout, "About", [this] { openWindow("About"); });
        // The callback is called without a test, so the factory must have been given a callable
        // one.
        addButton(page, layout, "Quit", [this] { quit_(); });
        // Fills the label before the page is first shown.
        update();
        return page;
    }

  private:
    void openWindow(const char* title) {
        // At most one such window exists. Closing it merely hides it, so the old one is deleted
        // here before the next opens; deleting null is harmless.
        delete window_;
        window_ = new QLabel(localized(title));
        window_->setWindowTitle(localized(title));
        window_->setAlignment(Qt::AlignCenter);
        window_->resize(360, 240);
        window_->show();
    }
    void exportToCSV() {
        auto* dialog =
            new QFileDialog(view(), localized("Export to CSV"), QString(), QStringLiteral("*.csv"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->selectFile(QStringLiteral("Trellune.csv"));
        // The dialog outlives this method, so it deletes itself when closed.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The file may be chosen after the screen has left the stack. The weak token lets the
        // callback notice that and skip the export, and it doesn't keep the screen alive.
        std::weak_ptr<char> alive = alive_;
        QObject::connect(dialog, &QFileDialog::fileSelected, [this, alive](const QString& path) {
            if (alive.lock()) owner_.exportToCSVAtPath(path.toStdString());
        });
        // Returns at once; the chosen path arrives through fileSelected.
        dialog->open();
    }

    KTNavigationController& owner_;
    std::function<void()> quit_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    QPointer<QLabel> time_;
    QPointer<QLabel> window_;
};

class DetailsPlaceholder : public KTDetailsWindow {
  public:
    // The label is a top-level window without a parent, so the destructor has to delete it.
    DetailsPlaceholder() : window_(new QLabel) {
        window_->setWindowFlag(Qt::Tool);
        window_->setTextFormat(Qt::PlainText);
        window_->resize(260, 320);
    }
    ~DetailsPlaceholder() override { delete window_; }

    bool isVisible() const override { return window_ && window_->isVisible(); }
    void show() override { window_->show(); }
    void hide() override { window_->hide(); }
    void setTask(const std::optional<std::string>& taskId) override {
        // Without a task the id part is empty and the heading stands alone.
        window_->setText(localized("Task details") + QStringLiteral("\n") +
                         QString::fromStdString(taskId.value_or("")));
    }
    void setParentWindow(QWidget* window) override {
        // Places the window beside the given one without making it a child; null leaves it where
        // it is. For a window at (100, 50) and 320 wide, topRight() is (419, 50), so the details
        // go to (427, 50).
        if (window) window_->move(window->geometry().topRight() + QPoint(8, 0));
    }
    void deleteButtonPressed() override {}

  private:
    QPointer<QLabel> window_;
};

} // namespace

std::shared_ptr<KTBaseViewController>
KTPlaceholderScreens::makeFilterController(KTNavigationController& owner) {
    return std::make_shared<FilterPlaceholder>(owner);
}

std::shared_ptr<KTTasksScreen> KTPlaceholderScreens::makeTasksViewController(KTNavigationController& owner) {
    return std::make_shared<TasksPlaceholder>(owner);
}

std::shared_ptr<KTTimerScreen> KTPlaceholderScreens::makeTimerViewController(KTNavigationController& owner) {
    // The screen gets its own copy of the quit callback and doesn't depend on the factory
    // afterwards.
    return std::make_shared<TimerPlaceholder>(owner, quit_);
}

std::unique_ptr<KTDetailsWindow> KTPlaceholderScreens::makeCommentsViewController(KTNavigationController&) {
    return std::make_unique<DetailsPlaceholder>();
}
