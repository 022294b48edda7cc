#pragma once

#include "app/ui/KTSettingsCells.h"
#include "app/ui/KTWorkTypeEditorWindow.h"
#include "app/ui/ZKViewController.h"
#include "preferences/KTSettingsViewControllerLogic.h"
#include "sync/screens/ZKAuthorizationController.h"

#include <QPointer>
#include <memory>
#include <optional>

class QScrollArea;
class QTabBar;
class ZKAppWebsiteBlocker;

// What the settings screen reaches besides the task list and settings of its data source. Each
// may answer null; all outlive the screen.
class KTSettingsScreenServices {
  public:
    virtual ~KTSettingsScreenServices() = default;
    virtual ZKAppWebsiteBlocker* blocker() = 0;
    virtual KTSettingsTimerPort* timer() = 0;
    virtual KTSettingsSessionPort* userSession() = 0;
    virtual KTSoundPreviewPort& sounds() = 0;
    // The account session the account screens call; null when there is none.
    virtual ZKNetworkUserSessionProtocol* accountSession() { return nullptr; }
    virtual ZKAccountLinks accountLinks() const { return {}; }
};

// The settings window's root screen: four section tabs over a scrolling column of rows, each row
// a cell made afresh from the logic at every update (height + 2). The rows replaced go by
// deleteLater, since a row's own signal is often what caused the update; they report nothing
// after it. The scroll position and the keyboard's place in the rows are kept across updates.
class KTSettingsViewController : public KTBaseViewController,
                                 private KTSettingsViewControllerLogicDataSource,
                                 private KTSettingsTableView,
                                 private KTSettingsCellDelegate,
                                 private KTApplicationPickerPort,
                                 private KTWorkTypeEditorPort,
                                 private KTAccountScreensPort,
                                 private ZKAuthorizationControllerDataSource {
  public:
    explicit KTSettingsViewController(KTSettingsScreenServices& services);
    ~KTSettingsViewController() override;

    void update() override;
    void doLaunchAction(std::int64_t action) { logic_.doLaunchAction(action); }
    KTSettingsViewControllerLogic& settingsLogic() override { return logic_; }
    // The cell of the row with that key, if shown.
    QWidget* cellForKey(const std::string& key) const;
    // The row view of the website being typed; cleared at each reload.
    QWidget* editingCellView() const { return editingCellView_; }
    // The work-type editor while it is open.
    KTWorkTypeSettingsWindowController* workTypeEditor() const { return editorWindow_.editor(); }

  protected:
    QWidget* loadView() override;

  private:
    void applyColors();
    struct FocusPlace;
    // The widget among the rows that has the window's keyboard, if any.
    QWidget* rowsFocus() const;
    // The keyboard's place among the rows shown, when it is there.
    std::optional<FocusPlace> focusPlace() const;
    // Gives the keyboard to that place among the rows made again, when the row is still there.
    void restoreFocus(const FocusPlace& place);
    // KTSettingsViewControllerLogicDataSource
    KTAppSettings* settings() override { return KTBaseViewController::settings(); }
    ZKAppWebsiteBlocker* blocker() override { return services_.blocker(); }
    KTSettingsTimerPort* timer() override { return services_.timer(); }
    KTSettingsSessionPort* userSession() override { return services_.userSession(); }
    // KTSettingsTableView
    void reloadTable() override;
    std::optional<std::string> editingText() const override;
    void resumeEditing(const std::optional<std::string>& text) override;
    void resignEditing() override;
    void clearEditingCell() override { editingCellView_ = nullptr; }
    // KTSettingsCellDelegate
    void blockItemCellViewDidEndEditing(QWidget* cell, const std::string& text) override;
    void blockItemCellViewDidCancelEditing(QWidget* cell) override;
    // Ports
    void chooseApplications(std::function<void(std::vector<std::string>)> completion) override;
    void openWorkType(const std::shared_ptr<KTWorkType>& workType, std::function<void(bool)> ended) override {
        editorWindow_.openWorkType(workType, std::move(ended));
    }
    void pushAccountScreen(const std::string& className) override;
    // ZKAuthorizationControllerDataSource
    ZKNetworkUserSessionProtocol* authorisationNetworkUserSession(ZKAuthorizationController&) override {
        return services_.accountSession();
    }
    ZKAccountLinks accountLinks() const override { return services_.accountLinks(); }

    KTSettingsScreenServices& services_;
    KTSettingsViewControllerLogic logic_;
    std::shared_ptr<char> generation_ = std::make_shared<char>();
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::uint64_t sessionObserver_ = 0;
    QPointer<QWidget> view_;
    QPointer<QTabBar> segments_;
    QPointer<QScrollArea> scrollArea_;
    QPointer<QWidget> editingCellView_;
    // The widget the keyboard last arrived at, anywhere in the application.
    QPointer<QWidget> focusArrived_;
    // The widget a press gave the keyboard to while it ended an edit, its rows then waiting for
    // the release.
    QPointer<QWidget> arrivingAtPress_;
    // Set while a rebuild waits for the mouse button to come up.
    QPointer<QObject> releaseWatch_;
    KTWorkTypeEditorWindow editorWindow_{[this] { return view_ ? view_->window() : nullptr; }};
};
