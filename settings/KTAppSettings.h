#pragma once

#include "model/ZKTreeItem.h"
#include "settings/KTScriptsManager.h"
#include "settings/KTUIColorSetsManager.h"
#include "settings/KTUIColorsManager.h"
#include "settings/KTWorkType.h"
#include "settings/KTWorkTypesManager.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Bundle;

// The user's timer and application settings: a tree item with the fixed id "settings", a child of
// the persisted root, saved and synchronised with the user's data. Durations are whole minutes,
// volumes 0.0 to 1.0. Defaults come first from the class, then from the "DefaultValue" entries of
// Settings.bundle/Root.inApp.plist in the main bundle. Every accessor reads the stored field; nothing
// caches a value. Three values live outside the tree: the appearance and the shortcut sound (user
// defaults) and the selected work type id (memory only).
class KTAppSettings : public ZKTreeItem {
  public:
    explicit KTAppSettings(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    // Class defaults, missing sub-items, then the resource's defaults, all without events.
    void setDefaultValues() override;

    // ---- Class operations -----------------------------------------------------------------------
    static const std::string& defaultId(); // "settings"
    // The 41 settings keys in stored order (after the tree item's own keys).
    static const std::vector<std::string>& settingsKeysArray();
    // The resource's specifier dictionary whose "Key" is key; none when there is none.
    static Value dictionaryForKey(std::string_view key);
    // Reads the specifiers from that bundle's Settings.bundle from now on (the main bundle by
    // default) and forgets what was cached; for tests and tools.
    static void loadSettingsResourceFromBundle(const Bundle& bundle);
    // Combo-box titles for key: the stored "Titles" for the two end sounds and "appAppearance",
    // else each title followed by its unit word.
    static std::vector<std::string> titlesArrayForKey(std::string_view key);
    // "interval"/"intervals" for the two interval counts, "minute"/"minutes" otherwise (localised).
    static std::string identifierForKeyIsPlural(std::string_view key, bool isPlural);
    // The Russian unit word for a count of n.
    static std::string ru_identifierForKeyNumber(std::string_view key, std::int64_t n);
    // Whether the user's language is Russian.
    static bool ruLang();
    // Old end-sound numbers (0-99) to the current ones (100 and above).
    static std::uint64_t migrateSoundIndex(std::uint64_t index);

    // ---- Values kept outside the tree -----------------------------------------------------------
    // 0 follow the system, 1 light, 2 dark; user defaults "as_app_appearance" (absent: 0). The
    // widget (ProcessRole) falls back to the app group's suite, where the app writes the choice.
    static std::uint64_t appAppearance();
    // Writes the standard defaults (the app also the app group's suite) and tells the events
    // notifier about the key "appAppearance"; nothing at all when the value is unchanged.
    void setAppAppearance(std::uint64_t appearance);
    // User defaults "soundOnShortcut" (absent: true); the setter saves at once.
    static bool soundOnShortcut();
    static void setSoundOnShortcut(bool enabled);
    // Never none; the setter keeps only ids that the work-types manager accepts, else the empty id.
    const std::string& selectedWorkTypeID() const { return selectedWorkTypeID_; }
    void setSelectedWorkTypeID(std::string_view id);
    // The selected work type; null when none is selected or it no longer exists.
    std::shared_ptr<KTWorkType> selectedWorkType() const;

    // ---- Lengths as the timer uses them: the selected work type's, else the settings' own ------
    std::uint64_t pomodoroLenghtSelected() const;
    std::uint64_t restTimeSelected() const;
    std::uint64_t bigRestTimeSelected() const;
    // A selected work type with 0 work intervals per long break uses pomodorosInPeriodCount.
    std::uint64_t pomodorosInPeriodCountSelected() const;

    // ---- Titles and values for the settings screens ---------------------------------------------
    // "<value> <unit word>" in the user's language.
    std::string titleStringForCustomValueWithKey(std::uint64_t value, std::string_view key) const;
    // The same for the key's current value.
    std::string titleStringForCustomValueWithKey(std::string_view key) const;
    // Sets key to the integer of entry index of its specifier's "Values"; an index outside that
    // array changes nothing (logged).
    void setValueWithIdentifierValueIndex(std::string_view key, std::size_t index);
    void setValueCustomValueForKey(std::uint64_t value, std::string_view key);
    // Position of the first "Values" entry equal to the key's current value; ZKNotFound when none.
    std::size_t selectedIndexForKey(std::string_view key) const;

    // Whether any synchronised key differs from a settings base (numbers within 0.01 equal, sub-items
    // compared without ids); the two end-sound choices never count. Any other base: the item's test.
    bool hasUserActionAfterBaseVersion(const ZKTreeItem* base) const override;

    // "appAppearance" and "soundOnShortcut" reach their accessors here, though they are not stored
    // keys; every other key is the item's.
    Value valueForKey(std::string_view key) const override;
    bool setValueForKey(const Value& value, std::string_view key) override;

    // ---- Persisted keys, in stored order --------------------------------------------------------
    std::uint64_t pomodoroLenght() const { return pomodoroLenght_; }
    void setPomodoroLenght(std::uint64_t minutes);
    std::uint64_t restTime() const { return restTime_; }
    void setRestTime(std::uint64_t minutes);
    std::uint64_t bigRestTime() const { return bigRestTime_; }
    void setBigRestTime(std::uint64_t minutes);
    // Work intervals before a long break; never 0: the setter ignores 0.
    std::uint64_t pomodorosInPeriodCount() const { return pomodorosInPeriodCount_; }
    void setPomodorosInPeriodCount(std::uint64_t count);
    // The daily goal of work intervals. 0 means "no goal": callers test pomodorosPerDay() == 0
    // before they divide by it or compare a count with it.
    std::uint64_t pomodorosPerDay() const { return pomodorosPerDay_; }
    void setPomodorosPerDay(std::uint64_t count);
    bool chronometrSoundEnabled() const { return chronometrSoundEnabled_; }
    void setChronometrSoundEnabled(bool enabled);
    std::int64_t frequency() const { return frequency_; } // seconds between ticks
    void setFrequency(std::int64_t seconds);
    bool chronometrOnBreakEnabled() const { return chronometrOnBreakEnabled_; }
    void setChronometrOnBreakEnabled(bool enabled);
    float chronometerVolume() const { return chronometerVolume_; }
    void setChronometerVolume(float volume);
    bool nonSleepModeEnabled() const { return nonSleepModeEnabled_; }
    void setNonSleepModeEnabled(bool enabled);
    // Always 2^64 - 1 (no limit); the setter stores the field all the same.
    std::uint64_t maxPauseTimeInterval() const;
    void setMaxPauseTimeInterval(std::uint64_t interval);
    // 100 + position in the sound list, 100 being no sound. The setters migrate values below 100
    // and store 100 for anything past the list.
    std::uint64_t soundPomodoroFinishedIndex() const { return soundPomodoroFinishedIndex_; }
    void setSoundPomodoroFinishedIndex(std::uint64_t index);
    std::uint64_t soundRestFinishedIndex() const { return soundRestFinishedIndex_; }
    void setSoundRestFinishedIndex(std::uint64_t index);
    float notificationsVolume() const { return notificationsVolume_; }
    void setNotificationsVolume(float volume);
    bool runOnStart() const { return runOnStart_; }
    void setRunOnStart(bool enabled);
    // Always true; the setter stores the field all the same.
    bool soundNotificationAboutFinishOSX() const;
    void setSoundNotificationAboutFinishOSX(bool enabled);
    bool showTimerInStatusBarOSX() const { return showTimerInStatusBarOSX_; }
    void setShowTimerInStatusBarOSX(bool enabled);
    bool isAutorepeatEnabled() const { return isAutorepeatEnabled_; }
    void setIsAutorepeatEnabled(bool enabled);
    std::uint64_t autorepeatMode() const { return autorepeatMode_; }
    void setAutorepeatMode(std::uint64_t mode);
    bool notifyAboutFinishOnOSX() const { return notifyAboutFinishOnOSX_; }
    void setNotifyAboutFinishOnOSX(bool enabled);
    bool needReceveNewsAndOffers() const { return needReceveNewsAndOffers_; }
    void setNeedReceveNewsAndOffers(bool enabled);
    bool isDefaultTaskVisible() const { return isDefaultTaskVisible_; }
    void setIsDefaultTaskVisible(bool visible);
    bool resetRoundIfRestIsMoreThatBigRest() const { return resetRoundIfRestIsMoreThatBigRest_; }
    void setResetRoundIfRestIsMoreThatBigRest(bool enabled);
    const std::shared_ptr<KTWorkTypesManager>& workTypesManager() const { return workTypesManager_; }
    void setWorkTypesManager(std::shared_ptr<KTWorkTypesManager> manager);
    const std::shared_ptr<KTScriptsManager>& scriptsManager() const { return scriptsManager_; }
    void setScriptsManager(std::shared_ptr<KTScriptsManager> manager);
    const std::shared_ptr<KTUIColorsManager>& uiColorsManager() const { return uiColorsManager_; }
    void setUiColorsManager(std::shared_ptr<KTUIColorsManager> manager);
    const std::shared_ptr<KTUIColorSetsManager>& uiColorSetsManager() const { return uiColorSetsManager_; }
    void setUiColorSetsManager(std::shared_ptr<KTUIColorSetsManager> manager);
    bool showTaskProgressLabel() const { return showTaskProgressLabel_; }
    void setShowTaskProgressLabel(bool enabled);
    // Kept and synchronised only.
    std::int64_t workSoonFinishSoundIndex1() const { return workSoonFinishSoundIndex1_; }
    void setWorkSoonFinishSoundIndex1(std::int64_t value);
    std::int64_t workSoonFinishSoundIndex2() const { return workSoonFinishSoundIndex2_; }
    void setWorkSoonFinishSoundIndex2(std::int64_t value);
    std::int64_t workSoonFinishNotificationInterval1() const { return workSoonFinishNotificationInterval1_; }
    void setWorkSoonFinishNotificationInterval1(std::int64_t value);
    std::int64_t workSoonFinishNotificationInterval2() const { return workSoonFinishNotificationInterval2_; }
    void setWorkSoonFinishNotificationInterval2(std::int64_t value);
    std::int64_t restSoonFinishSoundIndex1() const { return restSoonFinishSoundIndex1_; }
    void setRestSoonFinishSoundIndex1(std::int64_t value);
    std::int64_t restSoonFinishSoundIndex2() const { return restSoonFinishSoundIndex2_; }
    void setRestSoonFinishSoundIndex2(std::int64_t value);
    std::int64_t restSoonFinishNotificationInterval1() const { return restSoonFinishNotificationInterval1_; }
    void setRestSoonFinishNotificationInterval1(std::int64_t value);
    std::int64_t restSoonFinishNotificationInterval2() const { return restSoonFinishNotificationInterval2_; }
    void setRestSoonFinishNotificationInterval2(std::int64_t value);
    std::int64_t backgroundWorkSoundIndex() const { return backgroundWorkSoundIndex_; }
    void setBackgroundWorkSoundIndex(std::int64_t value);
    const std::optional<std::string>& backgroundWorkCustomSound() const { return backgroundWorkCustomSound_; }
    void setBackgroundWorkCustomSound(std::optional<std::string> value);
    std::int64_t backgroundRestSoundIndex() const { return backgroundRestSoundIndex_; }
    void setBackgroundRestSoundIndex(std::int64_t value);
    const std::optional<std::string>& backgroundRestCustomSound() const { return backgroundRestCustomSound_; }
    void setBackgroundRestCustomSound(std::optional<std::string> value);
    float backgroundWorkSoundVolume() const { return backgroundWorkSoundVolume_; }
    void setBackgroundWorkSoundVolume(float volume);

  private:
    void applyResourceDefaults();

    // Class defaults are set by setDefaultValues.
    std::uint64_t pomodoroLenght_ = 0;
    std::uint64_t restTime_ = 0;
    std::uint64_t bigRestTime_ = 0;
    std::uint64_t pomodorosInPeriodCount_ = 0;
    std::uint64_t pomodorosPerDay_ = 0;
    bool chronometrSoundEnabled_ = false;
    std::int64_t frequency_ = 0;
    bool chronometrOnBreakEnabled_ = false;
    float chronometerVolume_ = 0;
    bool nonSleepModeEnabled_ = false;
    std::uint64_t maxPauseTimeInterval_ = 0;
    std::uint64_t soundPomodoroFinishedIndex_ = 0;
    std::uint64_t soundRestFinishedIndex_ = 0;
    float notificationsVolume_ = 0;
    bool runOnStart_ = false;
    bool soundNotificationAboutFinishOSX_ = false;
    bool showTimerInStatusBarOSX_ = false;
    bool isAutorepeatEnabled_ = false;
    std::uint64_t autorepeatMode_ = 0;
    bool notifyAboutFinishOnOSX_ = false;
    bool needReceveNewsAndOffers_ = false;
    bool isDefaultTaskVisible_ = false;
    bool resetRoundIfRestIsMoreThatBigRest_ = false;
    std::shared_ptr<KTWorkTypesManager> workTypesManager_;
    std::shared_ptr<KTScriptsManager> scriptsManager_;
    std::shared_ptr<KTUIColorsManager> uiColorsManager_;
    std::shared_ptr<KTUIColorSetsManager> uiColorSetsManager_;
    bool showTaskProgressLabel_ = false;
    std::int64_t workSoonFinishSoundIndex1_ = 0;
    std::int64_t workSoonFinishSoundIndex2_ = 0;
    std::int64_t workSoonFinishNotificationInterval1_ = 0;
    std::int64_t workSoonFinishNotificationInterval2_ = 0;
    std::int64_t restSoonFinishSoundIndex1_ = 0;
    std::int64_t restSoonFinishSoundIndex2_ = 0;
    std::int64_t restSoonFinishNotificationInterval1_ = 0;
    std::int64_t restSoonFinishNotificationInterval2_ = 0;
    std::int64_t backgroundWorkSoundIndex_ = 0;
    std::optional<std::string> backgroundWorkCustomSound_;
    std::int64_t backgroundRestSoundIndex_ = 0;
    std::optional<std::string> backgroundRestCustomSound_;
    float backgroundWorkSoundVolume_ = 0;

    std::string selectedWorkTypeID_;
};
