#include "InterimModel.h"

#include "AppDelegate.h"
#include "HVAppSettings.h"
#include "KTAppSettings.h"
#include "KTPomodoroTimer.h"
#include "KTPomodorosContainer.h"
#include "KTPomodorosContainerDataSource.h"
#include "ZKDate.h"

namespace {

class InterimTasksList : public ZKTreeItem, public KTPomodorosContainerDataSource, public KTTasksListModel {
  public:
    explicit InterimTasksList(Creation c) : ZKTreeItem(c) { setNeedsReloading(false); }
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<InterimTasksList>("InterimTasksList", ZKTreeItem::treeItemClass())
                .alwaysGroup()
                .define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    KTAppSettings* settings = nullptr;
    std::shared_ptr<KTPomodorosContainer> container;

    void tick() override { container->tick(); }
    std::shared_ptr<KTPomodoroTimer> timer() const override { return container->timer(); }
    std::string selectedTaskId() const override { return {}; }
    void setSelectedTaskId(const std::string&) override {}
    std::optional<Task> taskByID(const std::string&) const override { return std::nullopt; }
    std::vector<Task> filteredActiveTasks() const override { return {}; }
    std::uint64_t completedPomodorosCountInTimeInterval(const ZKTimeInterval& range) const override {
        return container->completedPomodorosCountInTimeInterval(range);
    }
    void completeTaskAndUpdateSelected(const std::string&) override {}
    void addTaskWithCheckAndCompletion(std::function<void(std::optional<std::string>)> completion) override {
        completion(std::nullopt);
    }
    void setTaskTitle(const std::string&, const std::string&) override {}
    void updateSelectedTaskIDOnUserAction() override {}

    KTAppSettings* pomodorsContainer_appSettings(const KTPomodorosContainer&) override { return settings; }
    std::optional<std::string> pomodorsContainer_selectedTaskID(const KTPomodorosContainer&) override {
        return std::nullopt;
    }
    bool pomodorsContainerDoesTaskWithIDVisibleInPomodoro(const KTPomodorosContainer&,
                                                          const std::string&) override {
        return false;
    }
};

class InterimRoot : public KTRootModel {
  public:
    InterimRoot() {
        root_->setNeedsReloading(false);
        root_->setIsGroup(true);
        list_->settings = settings_.get();
        list_->container = ZKTreeItem::create<KTPomodorosContainer>();
        list_->addChild(list_->container);
        root_->addChild(hvSettings_);
        root_->addChild(settings_);
        root_->addChild(list_);
    }
    std::shared_ptr<ZKTreeItem> item() const override { return root_; }
    KTAppSettings* settings() const override { return settings_.get(); }
    HVAppSettings* hvSettings() const override { return hvSettings_.get(); }
    KTTasksListModel* tasksList() const override { return list_.get(); }
    bool shouldSaveForWidgetsSyncPropertyValueChange(ZKTreeItem&, const std::string&, const Value&,
                                                     const Value&) const override {
        return true;
    }
    void setDataSource(KTRootModelDataSource*) override {}

  private:
    std::shared_ptr<ZKTreeItem> root_ = ZKTreeItem::create<ZKTreeItem>();
    std::shared_ptr<HVAppSettings> hvSettings_ = ZKTreeItem::create<HVAppSettings>();
    std::shared_ptr<KTAppSettings> settings_ = ZKTreeItem::create<KTAppSettings>();
    std::shared_ptr<InterimTasksList> list_ = ZKTreeItem::create<InterimTasksList>();
};

// Reports on the next turn of the event loop, as a storage working elsewhere would.
class InterimStorage : public KTSyncStorage {
  public:
    void setDelegate(KTSyncStorageDelegate* delegate) override { delegate_ = delegate; }
    void setDataSource(KTSyncStorageDataSource*) override {}
    bool didLoadFromLocalStorage() const override { return loaded_; }
    void loadFromSandbox() override {
        report([this] {
            loaded_ = true;
            delegate_->treeItemNetworkStorageDidUpdate();
        });
    }
    void synchronize() override {
        report([this] { delegate_->treeItemFailedSync(); });
    }
    void synchronizeNow() override { synchronize(); }

  private:
    void report(std::function<void()> call) {
        std::weak_ptr<char> alive = alive_;
        Scheduler::main().post([this, alive, call = std::move(call)] {
            if (alive.lock() && delegate_) call();
        });
    }

    std::shared_ptr<char> alive_ = std::make_shared<char>();
    KTSyncStorageDelegate* delegate_ = nullptr;
    bool loaded_ = false;
};

} // namespace

KTRootController::Factories makeModelFactories() {
    return {[] { return std::make_unique<InterimRoot>(); },
            [] { return std::make_unique<InterimStorage>(); }};
}

InterimRootController::InterimRootController(Factories factories, Services services)
    : KTRootController(std::move(factories), services) {
    wantsTerminate_ = NotificationCenter::defaultCenter().addObserver(
        AppDelegate::kWantsTerminateNotification, nullptr, [this](const Notification&) {
            if (storage()) storage()->synchronizeNow();
        });
}

InterimRootController::~InterimRootController() {
    NotificationCenter::defaultCenter().removeObserver(wantsTerminate_);
}

void InterimRootController::stopUpdate() {
    NotificationCenter::defaultCenter().post(AppDelegate::kFinishSyncNotification);
}

void InterimNeighbours::reloadAllWidgets() {
    latestReload = ZKDate::date();
}
