/*
 * Drives the settings screen: it fills each cell's content from a row plus the live settings,
 * blocker and session, and takes the cells' reports back to those objects. Most changes end in
 * update(), which rebuilds the rows, reloads the table and later restores a website edit in
 * progress. Alerts, delayed tasks and the work-type editor answer through callbacks that first
 * check the alive_ token, since the logic may be gone by then. Settings and blocker are fetched
 * through the data source at each use, and either may be null.
 */
#include "preferences/KTSettingsViewControllerLogic.h"

#include "blocker/ZKAppWebsiteBlocker.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Scheduler.h"
#include "settings/KTAppSettings.h"

#include <algorithm>

namespace {

std::string localizedText(const std::string& key) {
    return Bundle::main().localizedString(key);
}

// Sound rows store an index into the sound list, so they get their text from the sounds port,
// can't be typed into and play a preview when picked.
bool isSoundKey(const std::string& key) {
    return key == "soundPomodoroFinishedIndex" || key == "soundRestFinishedIndex";
}

// Covers both kinds of filler: the keyless ones, whose identifier becomes an empty string, and the
// first filler of an empty list.
bool isFillerKey(const std::string& key) {
    return key.empty() || key == "first_empty_row";
}

// 0 for the first entry of a list (or the first filler of an empty one): only it draws a top line.
std::int64_t listCellType(bool first) {
    return first ? 0 : 1;
}

} // namespace

KTSettingsViewControllerLogic::KTSettingsViewControllerLogic(Ports ports) : ports_(ports) {}

KTSettingsViewControllerLogic::~KTSettingsViewControllerLogic() {
    // Ends an open editor as a cancel, so a work type added for it doesn't stay behind unsaved.
    // The refresh is turned off because the table must not be reloaded, nor a task scheduled,
    // during destruction.
    if (openEditor_) closeWorkTypeEditor(openEditor_->serial, false, false);
}

void KTSettingsViewControllerLogic::setDataSource(KTSettingsViewControllerLogicDataSource* dataSource) {
    dataSource_ = dataSource;
    // This already rebuilds the rows, but only update() makes the table reload them.
    rows_.setDataSource(dataSource);
    update();
}

KTAppSettings* KTSettingsViewControllerLogic::settings() const {
    return dataSource_ ? dataSource_->settings() : nullptr;
}

ZKAppWebsiteBlocker* KTSettingsViewControllerLogic::blocker() const {
    return dataSource_ ? dataSource_->blocker() : nullptr;
}

void KTSettingsViewControllerLogic::later(double seconds, std::function<void()> task) {
    // The task holds a weak reference to the token, so a task that comes due after the logic is
    // destroyed does nothing instead of using a dangling this.
    std::weak_ptr<char> alive = alive_;
    ports_.scheduler.postDelayed(seconds, [alive, task = std::move(task)] {
        if (alive.lock()) task();
    });
}

// ---- Rows -----------------------------------------------------------------------------------------

void KTSettingsViewControllerLogic::didSelectSegment(std::int64_t section) {
    // The section changes before the edit is stopped, and update() then reloads the table with the
    // new section's rows.
    rows_.setType(section);
    stopWebsiteEditing(true);
    update();
}

void KTSettingsViewControllerLogic::update() {
    // Read before the reload, because reloadTable makes every cell afresh and the text typed so
    // far would go with the old field.
    const std::optional<std::string> typed = view_ ? view_->editingText() : std::nullopt;
    // Stays set past the reload itself, until the delayed task below clears it 0.1 seconds later.
    isTableReloading_ = true;
    rows_.updateWithCompletion([this] {
        if (view_) view_->reloadTable();
    });
    later(0.1, [this, typed] {
        isTableReloading_ = false;
        // The index is checked again when the task runs, so an edit that ended in the meantime
        // isn't reopened.
        if (editingWebsiteIdx_ >= 0 && view_) view_->resumeEditing(typed);
    });
}

std::string KTSettingsViewControllerLogic::stringForCustomValueWithKey(const std::string& key) const {
    if (isSoundKey(key)) {
        KTAppSettings* s = settings();
        return s ? localizedText(ports_.sounds.audioFileNameAtIndex(s->valueForKey(key).toUInt64()))
                 : std::string();
    }
    // Appearance is read from a static function, so this text is available without a settings
    // object; a value outside 0 to 2 gives an empty string.
    if (key == "appAppearance") {
        switch (KTAppSettings::appAppearance()) {
        case 0:
            return localizedText("Auto");
        case 1:
            return localizedText("Light");
        case 2:
            return localizedText("Dark");
        default:
            return {};
        }
    }
    KTAppSettings* s = settings();
    return s ? s->titleStringForCustomValueWithKey(key) : std::string();
}

// Builds a cell from scratch on each call and keeps nothing, so a cell is only as fresh as the
// last reload. The cell class picks the branch and the key refines it; fields a branch doesn't
// touch keep the defaults of KTSettingsCellContent. A null settings object, blocker or session
// gives unchecked, zero or logged-out content.
KTSettingsCellContent KTSettingsViewControllerLogic::content(const KTSettingsRowObject& row) const {
    KTSettingsCellContent cell;
    cell.cellClass = row.cellClass();
    cell.identifier = row.key().value_or("");
    cell.title = row.title().value_or("");
    const std::string& key = cell.identifier;
    KTAppSettings* s = settings();
    ZKAppWebsiteBlocker* b = blocker();
    const bool chronometer = s && s->chronometrSoundEnabled();

    if (cell.cellClass == "KTCheckBoxSettingsCell") {
        if (key == "appBlockedNotification")
            cell.checked = b && b->appBlockedNotificationsAllowed();
        else if (key == "appBlockedNotificationSound")
            cell.checked = b && b->appBlockedNotificationsSoundAllowed();
        else
            cell.checked = s && s->valueForKey(key).toBool();
        // Only the on-break row depends on the chronometer being on; the other check boxes are
        // always enabled.
        cell.enabled = key != "chronometrOnBreakEnabled" || chronometer;
    } else if (cell.cellClass == "KTSettingsSectionCellView") {
        cell.showCheckbox = key == "appsBlockSection" || key == "websitesBlockSection";
        if (key == "appsBlockSection") cell.checkboxState = b && b->appsBlockingAllowed() ? 1 : 0;
        if (key == "websitesBlockSection") cell.checkboxState = b && b->websitesBlockingAllowed() ? 1 : 0;
    } else if (cell.cellClass == "KTSettingsComboBoxRow") {
        // Both breaks may be 0; the other combo rows start at 1.
        cell.minValue = key == "restTime" || key == "bigRestTime" ? 0 : 1;
        cell.items = KTAppSettings::titlesArrayForKey(key);
        // An index at or past the end of the list means the stored value isn't one of the presets.
        // With 5 items, 0 to 4 select an entry and 5 falls to the custom text. A missing settings
        // object takes that same path.
        const std::size_t index = s ? s->selectedIndexForKey(key) : cell.items.size();
        if (index < cell.items.size()) {
            cell.selectedIndex = index;
            cell.text = localizedText(cell.items[index]);
        } else {
            cell.text = stringForCustomValueWithKey(key);
        }
        // The suffix carries its own leading space, so it can be appended directly to the number.
        if (key == "pomodoroLenght" || key == "restTime" || key == "bigRestTime")
            cell.valueSuffix = " " + localizedText("minutes");
        else if (key == "pomodorosInPeriodCount" || key == "pomodorosPerDay")
            cell.valueSuffix = " " + localizedText("intervals");
        // Sounds and appearance can only be picked from their lists; the other rows also accept a
        // typed number.
        cell.editable = !isSoundKey(key) && key != "appAppearance";
    } else if (cell.cellClass == "KTSlliderCellView") {
        cell.enabled = key != "chronometerVolume" || chronometer;
        cell.sliderValue = s ? s->valueForKey(key).toDouble() : 0;
    } else if (cell.cellClass == "KTTimeIntervalCellView") {
        cell.enabled = chronometer;
        cell.timeInterval = s ? s->valueForKey(key).toDouble() : 0;
    } else if (cell.cellClass == "KTWorkTypeCellView") {
        cell.empty = isFillerKey(key);
        const auto manager = s ? s->workTypesManager() : nullptr;
        // The count is checked before childAtIndex(0), as the list may be empty; in that case the
        // first filler draws the top line instead.
        const bool first = manager && manager->childsCount() > 0 && manager->childAtIndex(0)->ID() == key;
        cell.cellType = listCellType(first || key == "first_empty_row");
    } else if (cell.cellClass == "KTBlockItemCellView") {
        cell.empty = isFillerKey(key);
        cell.isApp = row.details().value_or(false);
        if (cell.isApp) {
            const auto apps = b ? b->apps() : std::vector<std::string>();
            cell.cellType = listCellType((!apps.empty() && apps.front() == key) || key == "first_empty_row");
            // For an application the key is its path; a filler has none to take an icon from.
            if (!cell.empty) cell.iconPath = key;
        } else {
            const auto websites = b ? b->websites() : std::vector<std::string>();
            // Fillers must be sorted out first: std::stoll throws on an empty key or on
            // "first_empty_row". Real website keys are the decimal positions written by the rows
            // container.
            const std::int64_t index = cell.empty ? -1 : std::stoll(key);
            // The check for 0 or more keeps a filler's -1 from ever counting as the row being
            // edited.
            cell.isEditingRow = editingWebsiteIdx_ >= 0 && editingWebsiteIdx_ == index;
            cell.cellType = listCellType((!websites.empty() && websites.front() == cell.title) ||
                                         key == "first_empty_row");
        }
    } else if (cell.cellClass == "KTAddWorkTypeCellView") {
        // These numbers come back as the type in addWorkTypeCellViewDidPressAdd, so both places
        // must agree: 1 applications, 2 websites, 0 work types.
        cell.addType = key == "addAppToBlock" ? 1 : key == "addWebsiteToBlock" ? 2 : 0;
    } else if (cell.cellClass == "KTAuthCellView") {
        KTSettingsSessionPort* session = dataSource_ ? dataSource_->userSession() : nullptr;
        cell.loggedIn = session && session->isLogin();
        if (cell.loggedIn) cell.loginEmail = session->loginEmail();
    }
    return cell;
}

// ---- Cell reports -----------------------------------------------------------------------------------

void KTSettingsViewControllerLogic::checkBoxCellValueDidChangeTo(const std::string& identifier,
                                                                 bool checked) {
    // The two app-blocked flags belong to the blocker and return without a reload. Other keys go
    // to the settings and do reload, which is how switching the chronometer enables or disables
    // the rows that depend on it.
    if (ZKAppWebsiteBlocker* b = blocker(); b && identifier == "appBlockedNotification")
        return b->setAppBlockedNotificationsAllowed(checked);
    if (ZKAppWebsiteBlocker* b = blocker(); b && identifier == "appBlockedNotificationSound")
        return b->setAppBlockedNotificationsSoundAllowed(checked);
    if (KTAppSettings* s = settings()) s->setValueForKey(Value(checked), identifier);
    update();
}

void KTSettingsViewControllerLogic::sectionCellCheckboxStateChanged(const std::string& identifier,
                                                                    int state) {
    if (ZKAppWebsiteBlocker* b = blocker()) {
        // Only state 1 turns blocking on; any other state turns it off.
        if (identifier == "appsBlockSection") b->setAppsBlockingAllowed(state == 1);
        if (identifier == "websitesBlockSection") b->setWebsitesBlockingAllowed(state == 1);
    }
    update();
}

// Gate in front of a changed combo value. The completion runs at once with true when there is
// nothing to ask, or later with the user's answer. It isn't called at all when a question is
// already pending or the logic is destroyed before the answer, so callers must not rely on it
// running.
void KTSettingsViewControllerLogic::canChangeValueWithIdentifier(const std::string& identifier, bool changes,
                                                                 std::function<void(bool)> completion) {
    // Picking the value that is already stored never raises the question, even for this key.
    if (identifier != "pomodorosInPeriodCount" || !changes) return completion(true);
    KTSettingsTimerPort* timer = dataSource_ ? dataSource_->timer() : nullptr;
    // Taken now so that it stays tied to the interval under way at this moment; an empty function
    // means the timer is idle and the change can go straight through.
    auto skipInterval = timer ? timer->skipOfCurrentInterval() : nullptr;
    if (!skipInterval) return completion(true);
    if (askingToChange_) return;
    // Set before the task is posted, so a second report arriving before the alert appears can't
    // stack another question.
    askingToChange_ = true;
    std::weak_ptr<char> alive = alive_;
    ports_.scheduler.post([this, alive, skipInterval, completion = std::move(completion)] {
        if (!alive.lock()) return;
        AlertPort::Alert alert;
        alert.message = localizedText("The timer should not be started to apply the settings");
        alert.buttons = {localizedText("Skip interval"), localizedText("Cancel")};
        ports_.alerts.show(alert, [this, alive, skipInterval, completion](int button) {
            if (!alive.lock()) return;
            askingToChange_ = false;
            const bool skip = button == 0;
            // The new count is stored first, so it is already in place when the interval is
            // skipped. Cancel passes false, which leaves the setting alone.
            completion(skip);
            // The interval asked about only: an answer given after it ended skips none.
            if (skip) skipInterval();
        });
    });
}

void KTSettingsViewControllerLogic::settingsComboBoxRowDidSelectItemAtIndex(const std::string& identifier,
                                                                            std::size_t index) {
    KTAppSettings* s = settings();
    const bool changes = s && s->selectedIndexForKey(identifier) != index;
    // Settings are fetched again inside the callback, since the answer may come much later than
    // the pick.
    canChangeValueWithIdentifier(identifier, changes, [this, identifier, index](bool allowed) {
        KTAppSettings* s = settings();
        if (allowed && s) {
            s->setValueWithIdentifierValueIndex(identifier, index);
            if (isSoundKey(identifier)) previewSoundOfKey(identifier);
        }
        // Runs after a refusal too, so the combo box goes back to showing the stored value.
        update();
    });
}

void KTSettingsViewControllerLogic::settingsComoBoxRowDidEnteredValue(const std::string& identifier,
                                                                      std::uint64_t value) {
    KTAppSettings* s = settings();
    // Compared by value rather than by list index, because a typed number may match no preset.
    const bool changes = s && s->valueForKey(identifier).toUInt64() != value;
    canChangeValueWithIdentifier(identifier, changes, [this, identifier, value](bool allowed) {
        if (KTAppSettings* s = settings(); allowed && s) s->setValueCustomValueForKey(value, identifier);
        update();
    });
}

void KTSettingsViewControllerLogic::previewSoundOfKey(const std::string& key) {
    // Plays the value stored by then, so the newest pick is heard.
    later(0, [this, key] {
        if (KTAppSettings* s = settings()) ports_.sounds.playSoundAtIndex(s->valueForKey(key).toUInt64());
    });
}

// There is no update() here: a reload would replace the very slider being moved. The volume is
// stored before the preview is scheduled, and the preview uses the work-completed sound.
void KTSettingsViewControllerLogic::sliderCellValueChnaged(const std::string& identifier, double value) {
    if (KTAppSettings* s = settings()) s->setValueForKey(Value(value), identifier);
    if (identifier == "notificationsVolume") previewSoundOfKey("soundPomodoroFinishedIndex");
}

void KTSettingsViewControllerLogic::timeIntervalCellViewDidChnageTimeInterval(const std::string& identifier,
                                                                              double seconds) {
    // The cell already reports seconds, so the number is stored without conversion and without a
    // reload.
    if (KTAppSettings* s = settings()) s->setValueForKey(Value(seconds), identifier);
}

// Anything other than "login" and "signup" opens the password screen.
void KTSettingsViewControllerLogic::authCellDoAction(const std::string& action) {
    if (action == "login")
        loginButtonPressed();
    else if (action == "signup")
        registerButtonDidPressed();
    else
        changePassword();
}

void KTSettingsViewControllerLogic::loginButtonPressed() {
    KTSettingsSessionPort* session = dataSource_ ? dataSource_->userSession() : nullptr;
    // The same button serves both ways: while logged in it ends the session and reloads the
    // account row, otherwise it opens the login screen.
    if (session && session->isLogin()) {
        session->logOut();
        return update();
    }
    ports_.accountScreens.pushAccountScreen("GULoginViewController");
}

void KTSettingsViewControllerLogic::registerButtonDidPressed() {
    ports_.accountScreens.pushAccountScreen("GURegisterViewController");
}

void KTSettingsViewControllerLogic::changePassword() {
    ports_.accountScreens.pushAccountScreen("GUChangePasswordViewController");
}

void KTSettingsViewControllerLogic::doLaunchAction(std::int64_t action) {
    if (action == 0) return registerButtonDidPressed();
    // The opener asked while logged out: a login made since stays, where the login row would end it.
    KTSettingsSessionPort* session = dataSource_ ? dataSource_->userSession() : nullptr;
    if (!session || !session->isLogin()) loginButtonPressed();
}

// ---- Work types -------------------------------------------------------------------------------------

void KTSettingsViewControllerLogic::addWorkTypeCellViewDidPressAdd(std::int64_t type) {
    // The numbers are those set as addType in content().
    if (type == 1) return addApplications();
    if (type == 2) return beginWebsiteAdding();
    KTAppSettings* s = settings();
    if (!s || !s->workTypesManager()) return;
    // The work type joins the list before its editor opens, so true marks it for deletion if the
    // editor closes without saving.
    openWorkTypeSettings(s->workTypesManager()->addNewWorkType(), true);
}

void KTSettingsViewControllerLogic::workTypeCellViewDidPressEdit(const std::string& identifier) {
    KTAppSettings* s = settings();
    // Keyless filler rows report an empty identifier and are ignored here.
    if (identifier.empty() || !s || !s->workTypesManager()) return;
    if (auto workType = s->workTypesManager()->workTypeWithID(identifier))
        openWorkTypeSettings(workType, false);
}

void KTSettingsViewControllerLogic::workTypeCellViewDidPressDelete(const std::string& identifier) {
    if (identifier.empty()) return;
    AlertPort::Alert alert;
    alert.message = localizedText("Are you sure you want delete the work type?");
    alert.buttons = {localizedText("Delete"), localizedText("Cancel")};
    std::weak_ptr<char> alive = alive_;
    ports_.alerts.show(alert, [this, alive, identifier](int button) {
        // Button numbers follow the order of alert.buttons, so 0 is Delete and 1 is Cancel.
        if (!alive.lock() || button == 1) return;
        if (KTAppSettings* s = settings(); s && s->workTypesManager())
            s->workTypesManager()->deleteItemWithID(identifier);
        update();
    });
}

void KTSettingsViewControllerLogic::openWorkTypeSettings(const std::shared_ptr<KTWorkType>& workType,
                                                         bool deleteOnCancel) {
    if (!workType) return;
    // An editor still open is replaced: it ends as a cancel would.
    if (openEditor_) closeWorkTypeEditor(openEditor_->serial, false);
    KTAppSettings* s = settings();
    // Each editor gets its own number, so a late report can be told from a current one. If editor
    // 1 was replaced by editor 2, a report carrying 1 no longer matches and changes nothing.
    const std::uint64_t serial = ++editorSerial_;
    // Recorded before the editor is opened, so a completion that runs straight away already finds
    // it.
    openEditor_ = OpenEditor{workType, s ? s->workTypesManager() : nullptr, deleteOnCancel, serial};
    std::weak_ptr<char> alive = alive_;
    ports_.workTypeEditor.openWorkType(workType, [this, alive, serial](bool saved) {
        if (alive.lock()) closeWorkTypeEditor(serial, saved);
    });
}

void KTSettingsViewControllerLogic::closeWorkTypeEditor(std::uint64_t serial, bool saved, bool refresh) {
    if (!openEditor_ || openEditor_->serial != serial) return;
    // Copied and then reset before anything else happens, so a repeated report with the same
    // serial stops at the check above and the cancel handling runs once per editor.
    const OpenEditor editor = *openEditor_;
    openEditor_.reset();
    if (!saved && editor.deleteOnCancel) {
        // Both are held weakly and may be gone by now. The manager is the one from when the editor
        // opened, so the deletion goes to that list even if the data source has since switched
        // settings.
        const auto workType = editor.workType.lock();
        if (const auto manager = editor.manager.lock(); manager && workType)
            manager->deleteChild(workType.get());
    }
    if (refresh) update();
}
