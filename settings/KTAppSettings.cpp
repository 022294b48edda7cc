/*
 * Holds the timer's settings as one tree item: registered keys with their setters, the defaults,
 * and the titles and choices the settings screens show. Appearance and the shortcut sound live in
 * user defaults instead, but valueForKey and setValueForKey route their names there, so callers
 * can use one keyed interface for both kinds. setDefaultValues() writes fixed values first and
 * lets the settings resource override them. The methods ending in Selected give the lengths in
 * force: those of the selected work type if there is one, else the settings' own.
 */
#include "settings/KTAppSettings.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessRole.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZKLog.h"
#include "settings/KTSettingsResource.h"
#include "util/DateFormatHelpers.h"
#include "util/ZKNotFound.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The name in user defaults differs from "appAppearance", the key that valueForKey, setValueForKey
// and the change event use.
const char* const kAppearanceKey = "as_app_appearance";
const char* const kSoundOnShortcutKey = "soundOnShortcut";
// The app group whose defaults the widget reads.
const char* const kAppGroup = "7HJ2P9QL3C.group.com.ombrelyn.kettledesk";

// Has two roles: it is the index stored for "no sound", and it is the border between numberings.
// Indexes below 100 are old ones that need migrateSoundIndex().
constexpr std::uint64_t kNoSound = 100;
// An exclusive limit: 126 is the highest index that is stored as it is.
constexpr std::uint64_t kPastLastSound = 127;

// The keys counted in intervals; the noun for any other key is minutes.
bool isIntervalCountKey(std::string_view key) {
    return key == "pomodorosInPeriodCount" || key == "pomodorosPerDay";
}

// What a key gets when the resource has no default for it; none: it keeps the class's value.
Value fallbackDefault(std::string_view key) {
    // Only the stored field receives this number; maxPauseTimeInterval() returns its own constant.
    if (key == "maxPauseTimeInterval") return std::numeric_limits<std::int64_t>::max();
    if (key == "runOnStart") return false;
    if (key == "notifyAboutFinishOnOSX" || key == "resetRoundIfRestIsMoreThatBigRest" ||
        key == "needReceveNewsAndOffers" || key == "isDefaultTaskVisible" || key == "showTaskProgressLabel")
        return true;
    return {};
}

// A sub-item the settings own from the start.
template <class T> std::shared_ptr<T> newSubItem() {
    auto item = ZKTreeItem::create<T>();
    item->setNeedsReloading(false);
    return item;
}

// Brings any number into 100 to 126. An old 5 becomes 106; 20 has no successor and becomes 100;
// 126 stays; 300 becomes 100. Migration has to come before the range check, because old indexes
// are below the limit and would pass it unchanged.
std::uint64_t storableSoundIndex(std::uint64_t index) {
    if (index < kNoSound) index = KTAppSettings::migrateSoundIndex(index);
    return index < kPastLastSound ? index : kNoSound;
}

// Titles are texts; a whole number stands for its own text.
std::string titleText(const Value& title) {
    return title.isText() ? title.text() : std::to_string(title.toInt64());
}

// Russian nouns after a number: one form after 1, 21, 31..., a second after 2-4, 22-24...,
// the third after everything else, 11-14 included.
const char* russianForm(std::int64_t n, const char* one, const char* few, const char* many) {
    // Negating in unsigned arithmetic is defined even for the smallest int64, where a signed minus
    // would overflow.
    const std::uint64_t magnitude = n < 0 ? 0 - std::uint64_t(n) : std::uint64_t(n);
    const std::uint64_t lastTwo = magnitude % 100, last = magnitude % 10;
    // The teens must be tested before the last digit: 112 ends in 2 but has 12 as its last two
    // digits, so it takes the third form. 21 passes this test and takes the first form, 24 the
    // second, and 5 or 0 the third.
    if (lastTwo >= 11 && lastTwo <= 14) return many;
    if (last == 1) return one;
    if (last >= 2 && last <= 4) return few;
    return many;
}

} // namespace

// Built once and shared. The key names are the stored form, and their order here is the order
// settingsKeysArray() returns. The appearance and the shortcut sound are left out on purpose of
// this table: they are not properties of the tree item, so applyResourceDefaults() and
// hasUserActionAfterBaseVersion() don't meet them.
const ZKTreeItemClass& KTAppSettings::treeItemClass() {
    using S = KTAppSettings;
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<S>("KTAppSettings", ZKTreeItem::treeItemClass())
            .key("pomodoroLenght", &S::pomodoroLenght, &S::setPomodoroLenght)
            .key("restTime", &S::restTime, &S::setRestTime)
            .key("bigRestTime", &S::bigRestTime, &S::setBigRestTime)
            .key("pomodorosInPeriodCount", &S::pomodorosInPeriodCount, &S::setPomodorosInPeriodCount)
            .key("pomodorosPerDay", &S::pomodorosPerDay, &S::setPomodorosPerDay)
            .key("chronometrSoundEnabled", &S::chronometrSoundEnabled, &S::setChronometrSoundEnabled)
            .key("frequency", &S::frequency, &S::setFrequency)
            .key("chronometrOnBreakEnabled", &S::chronometrOnBreakEnabled, &S::setChronometrOnBreakEnabled)
            .key("chronometerVolume", &S::chronometerVolume, &S::setChronometerVolume)
            .key("nonSleepModeEnabled", &S::nonSleepModeEnabled, &S::setNonSleepModeEnabled)
            .key("maxPauseTimeInterval", &S::maxPauseTimeInterval, &S::setMaxPauseTimeInterval)
            .key("soundPomodoroFinishedIndex", &S::soundPomodoroFinishedIndex,
                 &S::setSoundPomodoroFinishedIndex)
            .key("soundRestFinishedIndex", &S::soundRestFinishedIndex, &S::setSoundRestFinishedIndex)
            .key("notificationsVolume", &S::notificationsVolume, &S::setNotificationsVolume)
            .key("runOnStart", &S::runOnStart, &S::setRunOnStart)
            .key("soundNotificationAboutFinishOSX", &S::soundNotificationAboutFinishOSX,
                 &S::setSoundNotificationAboutFinishOSX)
            .key("showTimerInStatusBarOSX", &S::showTimerInStatusBarOSX, &S::setShowTimerInStatusBarOSX)
            .key("isAutorepeatEnabled", &S::isAutorepeatEnabled, &S::setIsAutorepeatEnabled)
            .key("autorepeatMode", &S::autorepeatMode, &S::setAutorepeatMode)
            .key("notifyAboutFinishOnOSX", &S::notifyAboutFinishOnOSX, &S::setNotifyAboutFinishOnOSX)
            .key("needReceveNewsAndOffers", &S::needReceveNewsAndOffers, &S::setNeedReceveNewsAndOffers)
            .key("isDefaultTaskVisible", &S::isDefaultTaskVisible, &S::setIsDefaultTaskVisible)
            .key("resetRoundIfRestIsMoreThatBigRest", &S::resetRoundIfRestIsMoreThatBigRest,
                 &S::setResetRoundIfRestIsMoreThatBigRest)
            .key("workTypesManager", &S::workTypesManager, &S::setWorkTypesManager)
            .key("scriptsManager", &S::scriptsManager, &S::setScriptsManager)
            .key("uiColorsManager", &S::uiColorsManager, &S::setUiColorsManager)
            .key("uiColorSetsManager", &S::uiColorSetsManager, &S::setUiColorSetsManager)
            .key("showTaskProgressLabel", &S::showTaskProgressLabel, &S::setShowTaskProgressLabel)
            .key("workSoonFinishSoundIndex1", &S::workSoonFinishSoundIndex1, &S::setWorkSoonFinishSoundIndex1)
            .key("workSoonFinishSoundIndex2", &S::workSoonFinishSoundIndex2, &S::setWorkSoonFinishSoundIndex2)
            .key("workSoonFinishNotificationInterval1", &S::workSoonFinishNotificationInterval1,
                 &S::setWorkSoonFinishNotificationInterval1)
            .key("workSoonFinishNotificationInterval2", &S::workSoonFinishNotificationInterval2,
                 &S::setWorkSoonFinishNotificationInterval2)
            .key("restSoonFinishSoundIndex1", &S::restSoonFinishSoundIndex1, &S::setRestSoonFinishSoundIndex1)
            .key("restSoonFinishSoundIndex2", &S::restSoonFinishSoundIndex2, &S::setRestSoonFinishSoundIndex2)
            .key("restSoonFinishNotificationInterval1", &S::restSoonFinishNotificationInterval1,
                 &S::setRestSoonFinishNotificationInterval1)
            .key("restSoonFinishNotificationInterval2", &S::restSoonFinishNotificationInterval2,
                 &S::setRestSoonFinishNotificationInterval2)
            .key("backgroundWorkSoundIndex", &S::backgroundWorkSoundIndex, &S::setBackgroundWorkSoundIndex)
            .key("backgroundWorkCustomSound", &S::backgroundWorkCustomSound, &S::setBackgroundWorkCustomSound)
            .key("backgroundRestSoundIndex", &S::backgroundRestSoundIndex, &S::setBackgroundRestSoundIndex)
            .key("backgroundRestCustomSound", &S::backgroundRestCustomSound, &S::setBackgroundRestCustomSound)
            .key("backgroundWorkSoundVolume", &S::backgroundWorkSoundVolume, &S::setBackgroundWorkSoundVolume)
            .defaultId("settings")
            .alwaysGroup()
            .define();
    return c;
}

// ---- Defaults ------------------------------------------------------------------------------------

void KTAppSettings::setDefaultValues() {
    // The order of the steps matters: base defaults, fixed values, sub-items, resource values,
    // then the two flags that override the resource. A value set in an earlier step survives only
    // if no later step has one for its key.
    ZKTreeItem::setDefaultValues();
    setPomodorosInPeriodCount(3);
    setFrequency(1);
    setChronometrOnBreakEnabled(false);
    // 101 is already a current index, so the setter stores it without migration.
    setSoundPomodoroFinishedIndex(101);
    setSoundRestFinishedIndex(101);
    setIsAutorepeatEnabled(false);
    setAutorepeatMode(0);
    setNotifyAboutFinishOnOSX(true);
    setWorkSoonFinishSoundIndex1(-1);
    setWorkSoonFinishSoundIndex2(-1);
    setWorkSoonFinishNotificationInterval1(0);
    setWorkSoonFinishNotificationInterval2(1);
    setRestSoonFinishSoundIndex1(-1);
    setRestSoonFinishSoundIndex2(-1);
    setRestSoonFinishNotificationInterval1(0);
    setRestSoonFinishNotificationInterval2(1);
    setBackgroundWorkSoundIndex(-1);
    setBackgroundWorkCustomSound(std::nullopt);
    setBackgroundRestSoundIndex(-1);
    setBackgroundRestCustomSound(std::nullopt);
    setBackgroundWorkSoundVolume(1.0f);
    // The managers are created only where missing, so calling this method again resets the plain
    // values but keeps the existing managers and their contents.
    if (!workTypesManager_) setWorkTypesManager(newSubItem<KTWorkTypesManager>());
    if (!scriptsManager_) setScriptsManager(newSubItem<KTScriptsManager>());
    if (!uiColorsManager_) setUiColorsManager(newSubItem<KTUIColorsManager>());
    if (!uiColorSetsManager_) setUiColorSetsManager(newSubItem<KTUIColorSetsManager>());

    // beginLoading and endLoading enclose the resource values and the two flags after them; an
    // early return in between would leave the pair unbalanced.
    beginLoading();
    applyResourceDefaults();
    // Set after the resource, so these two are on even if the resource says otherwise.
    setShowTimerInStatusBarOSX(true);
    setSoundNotificationAboutFinishOSX(true);
    endLoading();
}

void KTAppSettings::applyResourceDefaults() {
    const KTSettingsResource& resource = KTSettingsResource::shared();
    for (const std::string& key : settingsKeysArray()) {
        if (zkClass().valueClassForKey(key)) continue; // sub-items never come from the resource
        // The resource comes first, then the fallback, then whatever is already set. If the
        // resource lacks both, "runOnStart" becomes false by the fallback, while "frequency" keeps
        // the 1 from setDefaultValues().
        Value value = resource.defaultValueForKey(key);
        if (value.isNone()) value = fallbackDefault(key);
        if (!value.isNone()) setValueForKey(value, key);
    }
}

// ---- Class operations ----------------------------------------------------------------------------

const std::string& KTAppSettings::defaultId() {
    return *treeItemClass().defaultId();
}

const std::vector<std::string>& KTAppSettings::settingsKeysArray() {
    // Inherited keys come first in the full list, so starting at the base class's count leaves
    // just this class's own. If the base had 10, index 10 would be "pomodoroLenght". The list is
    // built once, which fits because the class description doesn't change after its definition.
    static const std::vector<std::string> keys = [] {
        const auto& all = treeItemClass().keys();
        std::vector<std::string> names;
        for (std::size_t i = ZKTreeItem::treeItemClass().propertyKeysCount(); i < all.size(); ++i)
            names.push_back(all[i].name);
        return names;
    }();
    return keys;
}

Value KTAppSettings::dictionaryForKey(std::string_view key) {
    return KTSettingsResource::shared().specifierForKey(key);
}

void KTAppSettings::loadSettingsResourceFromBundle(const Bundle& bundle) {
    // applyResourceDefaults() reads the same shared resource, so what is loaded here counts only
    // for defaults applied afterwards.
    KTSettingsResource::shared().loadFromBundle(bundle);
}

// Builds the menu texts in the order of the resource's "Titles". A key without such an array gives
// an empty list, not an error. The length titles get a unit, so 25 becomes "25 minutes".
std::vector<std::string> KTAppSettings::titlesArrayForKey(std::string_view key) {
    const Value& titles = dictionaryForKey(key)["Titles"];
    std::vector<std::string> result;
    if (!titles.isArray()) return result;
    // Sound and appearance titles are names, so no number is read from them and no unit is added.
    const bool asStored =
        key == "soundPomodoroFinishedIndex" || key == "soundRestFinishedIndex" || key == "appAppearance";
    for (const Value& title : titles.array()) {
        std::string text = titleText(title);
        if (!asStored) {
            // The noun has to agree with the number in the title itself, not with the setting's
            // current value.
            const auto n = std::int32_t(KTSettingsResource::settingValue(title).toInt64());
            text +=
                " " + (ruLang() ? ru_identifierForKeyNumber(key, n) : identifierForKeyIsPlural(key, n >= 2));
        }
        result.push_back(std::move(text));
    }
    return result;
}

// The English word serves as the lookup key for the main bundle's translation. Two forms are
// enough here; Russian needs three and goes through ru_identifierForKeyNumber().
std::string KTAppSettings::identifierForKeyIsPlural(std::string_view key, bool isPlural) {
    const char* word =
        isIntervalCountKey(key) ? (isPlural ? "intervals" : "interval") : (isPlural ? "minutes" : "minute");
    return Bundle::main().localizedString(word);
}

// For "pomodorosPerDay", 1 gives "интервал", 3 "интервала" and 12 "интервалов". The words are
// literals because the caller has already established that the language is Russian.
std::string KTAppSettings::ru_identifierForKeyNumber(std::string_view key, std::int64_t n) {
    if (isIntervalCountKey(key)) return russianForm(n, "интервал", "интервала", "интервалов");
    return russianForm(n, "минута", "минуты", "минут");
}

bool KTAppSettings::ruLang() {
    return DateFormatHelpers::ruLang();
}

// The position in the table is the old index, the entry the current one: 2 becomes 103. Old
// indexes from 20 to 99 have no entry and become 100.
std::uint64_t KTAppSettings::migrateSoundIndex(std::uint64_t index) {
    static constexpr std::uint64_t kCurrentForOld[] = {100, 101, 103, 104, 105, 106, 107, 109, 110, 112,
                                                       114, 115, 117, 118, 119, 122, 123, 124, 126, 127};
    // Current indexes pass through, and the table holds none below 100, so migrating twice gives
    // the same result as once: 2 becomes 103 and stays 103.
    if (index >= kNoSound) return index;
    return index < std::size(kCurrentForOld) ? kCurrentForOld[index] : kNoSound;
}

// ---- Values kept outside the tree ----------------------------------------------------------------

std::uint64_t KTAppSettings::appAppearance() {
    // The process's own stored choice wins, in the widget too; the group suite is consulted only
    // when there is none.
    const Value own = UserDefaults::standard().objectForKey(kAppearanceKey);
    // The widget follows the choice the app wrote to the group suite, from its own process and
    // maybe after the widget started: read in what it holds now (unreadable: the last read stays).
    if (own.isNone() && ProcessRole::isWidget()) {
        UserDefaults& group = UserDefaults::suite(kAppGroup);
        group.synchronize();
        return std::uint64_t(group.integerForKey(kAppearanceKey));
    }
    return std::uint64_t(UserDefaults::standard().integerForKey(kAppearanceKey));
}

void KTAppSettings::setAppAppearance(std::uint64_t appearance) {
    // Read before anything is written, because the event below needs the old value. An unchanged
    // choice ends here, without a write or an event.
    const std::uint64_t old = appAppearance();
    if (appearance == old) return;
    std::vector<UserDefaults*> domains{&UserDefaults::standard()};
    // The copy in the group suite is what appAppearance() reads in the widget's process; without
    // it the widget would not follow the app's choice.
    if (ProcessRole::isMainDevice()) domains.push_back(&UserDefaults::suite(kAppGroup));
    for (UserDefaults* defaults : domains) {
        defaults->setIntegerForKey(std::int64_t(appearance), kAppearanceKey);
        // A failed save is logged and the loop goes on, so one domain's failure doesn't keep the
        // other from being written, and the event is still sent.
        if (auto error = defaults->synchronize())
            ZKLog::log("WARNING: appearance not saved in %s: %s", defaults->path().c_str(),
                       error->message.c_str());
    }
    // This value doesn't pass through storeProperty, so the change event is sent by hand, under
    // the property's name and not the defaults key.
    if (eventsNotifier())
        eventsNotifier()->treeItemPropertyValueDidChangeForKeyOldValueNewValue(this, "appAppearance",
                                                                               Value(old), Value(appearance));
}

bool KTAppSettings::soundOnShortcut() {
    const Value stored = UserDefaults::standard().objectForKey(kSoundOnShortcutKey);
    // On until the user turns it off: a missing entry counts as true, a stored false stays false.
    return stored.isNone() || stored.toBool();
}

void KTAppSettings::setSoundOnShortcut(bool enabled) {
    UserDefaults& defaults = UserDefaults::standard();
    // Goes straight to user defaults, so no change event is sent from here.
    defaults.setBoolForKey(enabled, kSoundOnShortcutKey);
    if (auto error = defaults.synchronize())
        ZKLog::log("WARNING: shortcut sound not saved: %s", error->message.c_str());
}

void KTAppSettings::setSelectedWorkTypeID(std::string_view id) {
    // An id the manager doesn't accept clears the selection instead of keeping the former one.
    // Without a manager only the empty id is valid, and the result is empty either way. The
    // selection is a plain field with no registered key, so it isn't part of the item's keyed
    // properties.
    const bool valid = workTypesManager_ ? workTypesManager_->isValidWorkTypeID(id) : id.empty();
    selectedWorkTypeID_ = valid ? std::string(id) : std::string();
}

// Looks the id up on each call instead of holding the object, so the answer follows the manager's
// present contents. Null means that the settings' own lengths apply; the four methods below test
// for it.
std::shared_ptr<KTWorkType> KTAppSettings::selectedWorkType() const {
    if (selectedWorkTypeID_.empty() || !workTypesManager_) return nullptr;
    return workTypesManager_->workTypeWithID(selectedWorkTypeID_);
}

// ---- Lengths as the timer uses them --------------------------------------------------------------

std::uint64_t KTAppSettings::pomodoroLenghtSelected() const {
    // The selected work type's length replaces the setting without changing it, so clearing the
    // selection brings the user's own value back. The two break lengths work the same way.
    const auto workType = selectedWorkType();
    return workType ? workType->workIntervalDuration() : pomodoroLenght();
}

std::uint64_t KTAppSettings::restTimeSelected() const {
    const auto workType = selectedWorkType();
    return workType ? workType->shortBreakIntervalDuration() : restTime();
}

std::uint64_t KTAppSettings::bigRestTimeSelected() const {
    const auto workType = selectedWorkType();
    return workType ? workType->longBreakIntervalDuration() : bigRestTime();
}

std::uint64_t KTAppSettings::pomodorosInPeriodCountSelected() const {
    // A work type without a count of its own falls back to the settings' count, which
    // setPomodorosInPeriodCount() keeps from being set to 0.
    const auto workType = selectedWorkType();
    // A period of 0 would make every break long (and a round count divide by 0).
    return workType && workType->longBreakAfterIntervals() != 0 ? workType->longBreakAfterIntervals()
                                                                : pomodorosInPeriodCount();
}

// ---- Titles and values for the settings screens --------------------------------------------------

std::string KTAppSettings::titleStringForCustomValueWithKey(std::uint64_t value, std::string_view key) const {
    // A value of 21 reads "21 минута" in Russian; elsewhere anything from 2 up takes the plural.
    const std::string word = ruLang() ? ru_identifierForKeyNumber(key, std::int64_t(value))
                                      : identifierForKeyIsPlural(key, value >= 2);
    return std::to_string(value) + " " + word;
}

std::string KTAppSettings::titleStringForCustomValueWithKey(std::string_view key) const {
    // The same text for the value the setting has now.
    return titleStringForCustomValueWithKey(valueForKey(key).toUInt64(), key);
}

void KTAppSettings::setValueWithIdentifierValueIndex(std::string_view key, std::size_t index) {
    const Value& values = dictionaryForKey(key)["Values"];
    // A missing "Values" array, an index past its end and an entry without a usable value all end
    // as none. They share the warning below and leave the setting as it was.
    const Value value = values.isArray() && index < values.array().size()
                            ? KTSettingsResource::settingValue(values.array()[index])
                            : Value();
    if (value.isNone()) {
        ZKLog::log("WARNING: no value %zu for the setting %s", index, std::string(key).c_str());
        return;
    }
    setValueForKey(value, key);
}

void KTAppSettings::setValueCustomValueForKey(std::uint64_t value, std::string_view key) {
    // Takes a number that need not be among the resource's choices; if it is not,
    // selectedIndexForKey() finds no match for it.
    setValueForKey(value, key);
}

std::size_t KTAppSettings::selectedIndexForKey(std::string_view key) const {
    const Value& values = dictionaryForKey(key)["Values"];
    if (!values.isArray()) return ZKNotFound;
    // Compared as doubles with a tolerance, so one loop serves counts and volumes. A volume stored
    // as float 0.7 reads back as about 0.69999999, which an exact comparison with 0.7 would miss.
    const double current = valueForKey(key).toDouble();
    for (std::size_t i = 0; i < values.array().size(); ++i) {
        const Value value = KTSettingsResource::settingValue(values.array()[i]);
        // Entries without a value are passed over but still counted, so the index fits
        // setValueWithIdentifierValueIndex(). With two equal entries the first one wins.
        if (!value.isNone() && std::fabs(value.toDouble() - current) < 0.01) return i;
    }
    return ZKNotFound;
}

Value KTAppSettings::valueForKey(std::string_view key) const {
    // These two names aren't registered keys, so they must be caught before the tree item's
    // lookup. setValueForKey() has to list the same names.
    if (key == "appAppearance") return Value(appAppearance());
    if (key == "soundOnShortcut") return Value(soundOnShortcut());
    return ZKTreeItem::valueForKey(key);
}

bool KTAppSettings::setValueForKey(const Value& value, std::string_view key) {
    if (key == "appAppearance") {
        setAppAppearance(value.toUInt64());
        // True means that the key was recognised; an unchanged value or a failed save gives true
        // as well.
        return true;
    }
    if (key == "soundOnShortcut") {
        setSoundOnShortcut(value.toBool());
        return true;
    }
    return ZKTreeItem::setValueForKey(value, key);
}

// Compares key by key and stops at the first difference that counts. An item that isn't of this
// class, null included, is left to the base class's test.
bool KTAppSettings::hasUserActionAfterBaseVersion(const ZKTreeItem* baseItem) const {
    const auto* settingsBase = dynamic_cast<const KTAppSettings*>(baseItem);
    if (!settingsBase) return ZKTreeItem::hasUserActionAfterBaseVersion(baseItem);
    const KTAppSettings& base = *settingsBase;
    for (const auto& key : zkClass().keys()) {
        // The setters can renumber these two, as when an old 5 is stored as 106, so a difference
        // here doesn't prove that the user did something.
        if (key.name == "soundPomodoroFinishedIndex" || key.name == "soundRestFinishedIndex") continue;
        if (!key.holdsTreeItem()) {
            if (!isPropertyForKeyEqualForItem(key, true, base)) return true;
            continue;
        }
        const Value mine = key.get(*this), theirs = key.get(base);
        // A sub-item present on one side only is a change. Past this line both are present or both
        // absent, so testing mine alone is enough before theirs is dereferenced.
        if (mine.isNone() != theirs.isNone()) return true;
        if (!mine.isNone() && !mine.object()->isEqual(*theirs.object(), true, false)) return true;
    }
    return false;
}

// ---- Stores --------------------------------------------------------------------------------------

void KTAppSettings::setPomodoroLenght(std::uint64_t minutes) {
    // As in the setters below, the key must be spelled as in treeItemClass(), where the
    // misspelling "Lenght" is part of the name.
    storeProperty("pomodoroLenght", pomodoroLenght_, minutes);
}
void KTAppSettings::setRestTime(std::uint64_t minutes) {
    storeProperty("restTime", restTime_, minutes);
}
void KTAppSettings::setBigRestTime(std::uint64_t minutes) {
    storeProperty("bigRestTime", bigRestTime_, minutes);
}

void KTAppSettings::setPomodorosInPeriodCount(std::uint64_t count) {
    // A 0 is dropped and the previous count stays, so code that divides by the period keeps a
    // usable number.
    if (count == 0) return;
    storeProperty("pomodorosInPeriodCount", pomodorosInPeriodCount_, count);
}

void KTAppSettings::setPomodorosPerDay(std::uint64_t count) {
    // Unlike the period count, a 0 is stored here.
    storeProperty("pomodorosPerDay", pomodorosPerDay_, count);
}
void KTAppSettings::setChronometrSoundEnabled(bool enabled) {
    storeProperty("chronometrSoundEnabled", chronometrSoundEnabled_, enabled);
}
void KTAppSettings::setFrequency(std::int64_t seconds) {
    storeProperty("frequency", frequency_, seconds);
}
void KTAppSettings::setChronometrOnBreakEnabled(bool enabled) {
    storeProperty("chronometrOnBreakEnabled", chronometrOnBreakEnabled_, enabled);
}
void KTAppSettings::setChronometerVolume(float volume) {
    storeProperty("chronometerVolume", chronometerVolume_, volume);
}
void KTAppSettings::setNonSleepModeEnabled(bool enabled) {
    storeProperty("nonSleepModeEnabled", nonSleepModeEnabled_, enabled);
}

std::uint64_t KTAppSettings::maxPauseTimeInterval() const {
    // The getter doesn't look at the field: callers get the largest uint64 whatever was set. The
    // key is registered with this getter, so reading by key gives the same number.
    return std::numeric_limits<std::uint64_t>::max();
}
void KTAppSettings::setMaxPauseTimeInterval(std::uint64_t interval) {
    // The field still takes the value, though maxPauseTimeInterval() doesn't return it.
    storeProperty("maxPauseTimeInterval", maxPauseTimeInterval_, interval);
}

void KTAppSettings::setSoundPomodoroFinishedIndex(std::uint64_t index) {
    // Normalised before the store, so the field holds a current index or 100, whichever numbering
    // the caller used.
    storeProperty("soundPomodoroFinishedIndex", soundPomodoroFinishedIndex_, storableSoundIndex(index));
}
void KTAppSettings::setSoundRestFinishedIndex(std::uint64_t index) {
    storeProperty("soundRestFinishedIndex", soundRestFinishedIndex_, storableSoundIndex(index));
}
void KTAppSettings::setNotificationsVolume(float volume) {
    storeProperty("notificationsVolume", notificationsVolume_, volume);
}
void KTAppSettings::setRunOnStart(bool enabled) {
    storeProperty("runOnStart", runOnStart_, enabled);
}

bool KTAppSettings::soundNotificationAboutFinishOSX() const {
    // Fixed to true; turning the setting off changes the field but not this answer.
    return true;
}
void KTAppSettings::setSoundNotificationAboutFinishOSX(bool enabled) {
    storeProperty("soundNotificationAboutFinishOSX", soundNotificationAboutFinishOSX_, enabled);
}
void KTAppSettings::setShowTimerInStatusBarOSX(bool enabled) {
    storeProperty("showTimerInStatusBarOSX", showTimerInStatusBarOSX_, enabled);
}
void KTAppSettings::setIsAutorepeatEnabled(bool enabled) {
    storeProperty("isAutorepeatEnabled", isAutorepeatEnabled_, enabled);
}
void KTAppSettings::setAutorepeatMode(std::uint64_t mode) {
    storeProperty("autorepeatMode", autorepeatMode_, mode);
}
void KTAppSettings::setNotifyAboutFinishOnOSX(bool enabled) {
    storeProperty("notifyAboutFinishOnOSX", notifyAboutFinishOnOSX_, enabled);
}
void KTAppSettings::setNeedReceveNewsAndOffers(bool enabled) {
    storeProperty("needReceveNewsAndOffers", needReceveNewsAndOffers_, enabled);
}
void KTAppSettings::setIsDefaultTaskVisible(bool visible) {
    storeProperty("isDefaultTaskVisible", isDefaultTaskVisible_, visible);
}
void KTAppSettings::setResetRoundIfRestIsMoreThatBigRest(bool enabled) {
    storeProperty("resetRoundIfRestIsMoreThatBigRest", resetRoundIfRestIsMoreThatBigRest_, enabled);
}
void KTAppSettings::setWorkTypesManager(std::shared_ptr<KTWorkTypesManager> manager) {
    // Sub-items go through storeHeldItem instead of storeProperty, and the shared pointer is moved
    // in. The other three managers do the same.
    storeHeldItem("workTypesManager", workTypesManager_, std::move(manager));
}
void KTAppSettings::setScriptsManager(std::shared_ptr<KTScriptsManager> manager) {
    storeHeldItem("scriptsManager", scriptsManager_, std::move(manager));
}
void KTAppSettings::setUiColorsManager(std::shared_ptr<KTUIColorsManager> manager) {
    storeHeldItem("uiColorsManager", uiColorsManager_, std::move(manager));
}
void KTAppSettings::setUiColorSetsManager(std::shared_ptr<KTUIColorSetsManager> manager) {
    storeHeldItem("uiColorSetsManager", uiColorSetsManager_, std::move(manager));
}
void KTAppSettings::setShowTaskProgressLabel(bool enabled) {
    storeProperty("showTaskProgressLabel", showTaskProgressLabel_, enabled);
}
void KTAppSettings::setWorkSoonFinishSoundIndex1(std::int64_t value) {
    // Signed, so that the default of -1 fits. The index is stored as given, without the migration
    // that the two finish sounds get.
    storeProperty("workSoonFinishSoundIndex1", workSoonFinishSoundIndex1_, value);
}
void KTAppSettings::setWorkSoonFinishSoundIndex2(std::int64_t value) {
    storeProperty("workSoonFinishSoundIndex2", workSoonFinishSoundIndex2_, value);
}
void KTAppSettings::setWorkSoonFinishNotificationInterval1(std::int64_t value) {
    storeProperty("workSoonFinishNotificationInterval1", workSoonFinishNotificationInterval1_, value);
}
void KTAppSettings::setWorkSoonFinishNotificationInterval2(std::int64_t value) {
    storeProperty("workSoonFinishNotificationInterval2", workSoonFinishNotificationInterval2_, value);
}
void KTAppSettings::setRestSoonFinishSoundIndex1(std::int64_t value) {
    storeProperty("restSoonFinishSoundIndex1", restSoonFinishSoundIndex1_, value);
}
void KTAppSettings::setRestSoonFinishSoundIndex2(std::int64_t value) {
    storeProperty("restSoonFinishSoundIndex2", restSoonFinishSoundIndex2_, value);
}
void KTAppSettings::setRestSoonFinishNotificationInterval1(std::int64_t value) {
    storeProperty("restSoonFinishNotificationInterval1", restSoonFinishNotificationInterval1_, value);
}
void KTAppSettings::setRestSoonFinishNotificationInterval2(std::int64_t value) {
    storeProperty("restSoonFinishNotificationInterval2", restSoonFinishNotificationInterval2_, value);
}
void KTAppSettings::setBackgroundWorkSoundIndex(std::int64_t value) {
    storeProperty("backgroundWorkSoundIndex", backgroundWorkSoundIndex_, value);
}
void KTAppSettings::setBackgroundWorkCustomSound(std::optional<std::string> value) {
    // An absent sound and an empty text are different values here; setDefaultValues() sets the
    // absent one.
    storeProperty("backgroundWorkCustomSound", backgroundWorkCustomSound_, std::move(value));
}
void KTAppSettings::setBackgroundRestSoundIndex(std::int64_t value) {
    storeProperty("backgroundRestSoundIndex", backgroundRestSoundIndex_, value);
}
void KTAppSettings::setBackgroundRestCustomSound(std::optional<std::string> value) {
    storeProperty("backgroundRestCustomSound", backgroundRestCustomSound_, std::move(value));
}
void KTAppSettings::setBackgroundWorkSoundVolume(float volume) {
    storeProperty("backgroundWorkSoundVolume", backgroundWorkSoundVolume_, volume);
}
