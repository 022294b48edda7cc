#pragma once

#include "preferences/KTSettingsPorts.h"
#include "preferences/KTSettingsRowsConteiner.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AlertPort;
class KTWorkType;
class KTWorkTypesManager;
class Scheduler;

// Everything a settings cell shows, as the settings screen configures it from its row.
struct KTSettingsCellContent {
    std::string cellClass;
    std::string identifier; // the row key ("" for none)
    std::string title;
    bool enabled = true;
    bool checked = false; // check boxes
    // Section rows.
    bool showCheckbox = false;
    int checkboxState = 0;
    // Combo boxes. `selectedIndex` is none when the value is not one of `items`; `text` is what the
    // box shows either way.
    std::int64_t minValue = 1;
    std::vector<std::string> items;
    std::optional<std::size_t> selectedIndex;
    std::string text;
    std::string valueSuffix; // with its leading blank
    bool editable = true;
    double sliderValue = 0;  // 0 to 1
    double timeInterval = 0; // seconds
    // List rows (work types, applications, websites).
    bool empty = false;
    std::int64_t cellType = 1; // 0 shows the top line
    bool isApp = false;
    std::string iconPath;      // an application's path; the view looks its icon up
    bool isEditingRow = false; // the website row being typed in
    std::int64_t addType = 0;  // 0 work type, 1 applications, 2 website
    // Account row.
    bool loggedIn = false;
    std::string loginEmail;
};

// Where the screen's logic reads its model; each may answer null.
class KTSettingsViewControllerLogicDataSource : public KTSettingsRowsConteinerDataSource {
  public:
    virtual KTSettingsTimerPort* timer() = 0;
    virtual KTSettingsSessionPort* userSession() = 0;
};

// The settings screen without Qt: the rows of the chosen section, what each cell shows, and what
// each cell's report writes: the settings object (by key), the work types, the blocker's switches
// and lists, the account session. Every change takes effect at once; reports that alter what rows
// show end with `update`, which rebuilds the rows and has the view reload them, then 0.1 s later
// resumes a website being typed. End-of-typing reports that arrive meanwhile are ignored.
//
// Questions are asked through the alert port with completions that hold the logic weakly and act
// only on what was recorded before asking: a delete removes the entry asked about wherever it
// went, or nothing when it is gone; a changed "Long break after" asks (while the timer runs) only
// when the value really changes, and its "Skip interval" skips only the interval asked about. A
// new work type whose editor ends without Save, by any route, is deleted again. Main thread only.
class KTSettingsViewControllerLogic {
  public:
    struct Ports {
        AlertPort& alerts;
        Scheduler& scheduler;
        KTSoundPreviewPort& sounds;
        KTApplicationPickerPort& applicationPicker;
        KTWorkTypeEditorPort& workTypeEditor;
        KTAccountScreensPort& accountScreens;
    };

    explicit KTSettingsViewControllerLogic(Ports ports);
    // A new work type whose editor is still open is deleted.
    ~KTSettingsViewControllerLogic();
    KTSettingsViewControllerLogic(const KTSettingsViewControllerLogic&) = delete;
    KTSettingsViewControllerLogic& operator=(const KTSettingsViewControllerLogic&) = delete;

    // Both held weakly; cleared by their owners before they go. Setting the data source updates.
    void setDataSource(KTSettingsViewControllerLogicDataSource* dataSource);
    void setView(KTSettingsTableView* view) { view_ = view; }

    // ---- Rows -----------------------------------------------------------------------------------
    const KTSettingsRowsConteiner& rowsContainer() const { return rows_; }
    std::int64_t section() const { return rows_.type(); }
    // Ends website typing, then shows the section.
    void didSelectSegment(std::int64_t section);
    void update();
    bool isTableReloading() const { return isTableReloading_; }
    KTSettingsCellContent content(const KTSettingsRowObject& row) const;
    // The text a combo box of key shows for a value that is not in its list.
    std::string stringForCustomValueWithKey(const std::string& key) const;

    // ---- Cell reports ---------------------------------------------------------------------------
    void checkBoxCellValueDidChangeTo(const std::string& identifier, bool checked);
    void sectionCellCheckboxStateChanged(const std::string& identifier, int state);
    void settingsComboBoxRowDidSelectItemAtIndex(const std::string& identifier, std::size_t index);
    void settingsComoBoxRowDidEnteredValue(const std::string& identifier, std::uint64_t value);
    void sliderCellValueChnaged(const std::string& identifier, double value);
    void timeIntervalCellViewDidChnageTimeInterval(const std::string& identifier, double seconds);
    // "login", "signup", anything else: change password.
    void authCellDoAction(const std::string& action);
    // Logs out when logged in, else pushes the login screen.
    void loginButtonPressed();
    void registerButtonDidPressed();
    void changePassword();
    // Non-zero: the login screen, when logged out; zero: sign-up.
    void doLaunchAction(std::int64_t action);

    // ---- Work types -----------------------------------------------------------------------------
    // The add rows: 0 a work type, 1 applications, 2 a website.
    void addWorkTypeCellViewDidPressAdd(std::int64_t type);
    void workTypeCellViewDidPressEdit(const std::string& identifier);
    void workTypeCellViewDidPressDelete(const std::string& identifier);
    void openWorkTypeSettings(const std::shared_ptr<KTWorkType>& workType, bool deleteOnCancel);

    // ---- Block lists ----------------------------------------------------------------------------
    void beginWebsiteAdding();
    void stopWebsiteEditing(bool resign);
    std::int64_t editingWebsiteIdx() const { return editingWebsiteIdx_; }
    // `fromEditingCell`: the report came from the row being typed in.
    void blockItemCellViewDidEndEditing(bool fromEditingCell, const std::string& text);
    void blockItemCellViewDidCancelEditing();
    void blockItemCellViewDidPressDelete(const std::string& identifier, bool isApp);

  private:
    struct OpenEditor {
        std::weak_ptr<KTWorkType> workType;
        std::weak_ptr<KTWorkTypesManager> manager;
        bool deleteOnCancel = false;
        std::uint64_t serial = 0;
    };

    KTAppSettings* settings() const;
    ZKAppWebsiteBlocker* blocker() const;
    void canChangeValueWithIdentifier(const std::string& identifier, bool changes,
                                      std::function<void(bool)> completion);
    void previewSoundOfKey(const std::string& key);
    // `refresh` false: the screen is going, nothing to show.
    void closeWorkTypeEditor(std::uint64_t serial, bool saved, bool refresh = true);
    void addApplications();
    void removeWebsiteAskedAbout(std::int64_t index, const std::string& text);
    // Runs the task later unless the logic is gone by then.
    void later(double seconds, std::function<void()> task);

    Ports ports_;
    KTSettingsViewControllerLogicDataSource* dataSource_ = nullptr;
    KTSettingsTableView* view_ = nullptr;
    KTSettingsRowsConteiner rows_;
    bool isTableReloading_ = false;
    std::int64_t editingWebsiteIdx_ = -1;
    // A change is being asked about: the box reports the same change again as the question takes
    // its keyboard, and that report must not ask a second time.
    bool askingToChange_ = false;
    std::optional<OpenEditor> openEditor_;
    std::uint64_t editorSerial_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
