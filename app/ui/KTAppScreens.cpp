#include "KTAppScreens.h"

#include "HVFilterController.h"
#include "HVFilterControllerDataSource.h"
#include "HVFilterControllerDelegate.h"
#include "HVFilterObject.h"
#include "KTAppModel.h"
#include "KTNavigationController.h"
#include "KTTimerViewController.h"
#include "Localized.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr QSize kScreenSize(320, 420);

QWidget* makePage(const QString& title, QVBoxLayout*& layout) {
    auto* page = new QWidget;
    page->resize(kScreenSize);
    page->setAutoFillBackground(true);
    layout = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return page;
}

template <typename Action>
void addButton(QWidget* page, QVBoxLayout* layout, const char* title, Action action) {
    auto* button = new QPushButton(localized(title), page);
    QObject::connect(button, &QPushButton::clicked, page, action);
    layout->addWidget(button);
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

class TasksPlaceholder : public KTTasksScreen {
  public:
    explicit TasksPlaceholder(KTNavigationController& owner) : owner_(owner) {}

    void setAnimateLoader(bool) override {}
    std::string searchString() const override { return {}; }
    void deleteButtonPressed() override {}
    void pasteFromBuffer() override {}
    std::optional<std::string> selectedTaskId() const override {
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

// The timer screen in the stack: the screen widget is its view, made on first use, answered and
// driven by the navigation controller.
class TimerScreen : public KTTimerScreen {
  public:
    explicit TimerScreen(KTNavigationController& owner) : owner_(owner) {}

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
        return screen;
    }

  private:
    KTTimerViewController& screen() { return static_cast<KTTimerViewController&>(*view()); }

    KTNavigationController& owner_;
};

class DetailsPlaceholder : public KTDetailsWindow {
  public:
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
        window_->setText(localized("Task details") + QStringLiteral("\n") +
                         QString::fromStdString(taskId.value_or("")));
    }
    void setParentWindow(QWidget* window) override {
        if (window) window_->move(window->geometry().topRight() + QPoint(8, 0));
    }
    void deleteButtonPressed() override {}

  private:
    QPointer<QLabel> window_;
};

} // namespace

std::shared_ptr<KTBaseViewController> KTAppScreens::makeFilterController(KTNavigationController& owner) {
    return std::make_shared<FilterScreen>(owner, model_);
}

std::shared_ptr<KTTasksScreen> KTAppScreens::makeTasksViewController(KTNavigationController& owner) {
    return std::make_shared<TasksPlaceholder>(owner);
}

std::shared_ptr<KTTimerScreen> KTAppScreens::makeTimerViewController(KTNavigationController& owner) {
    return std::make_shared<TimerScreen>(owner);
}

std::unique_ptr<KTDetailsWindow> KTAppScreens::makeCommentsViewController(KTNavigationController&) {
    return std::make_unique<DetailsPlaceholder>();
}

KTAppScreens::~KTAppScreens() {
    for (auto& [kind, window] : windows_)
        delete window;
}

void KTAppScreens::showWindow(Window window) {
    static const std::map<Window, const char*> titles{
        {Window::Reports, "Reports"}, {Window::Settings, "Settings"}, {Window::About, "About"}};
    auto& shown = windows_[window];
    if (!shown) {
        const QString title = localized(titles.at(window));
        shown = new QLabel(title);
        shown->setWindowTitle(title);
        shown->setAlignment(Qt::AlignCenter);
        shown->resize(360, 240);
    }
    shown->show();
    shown->raise();
}
