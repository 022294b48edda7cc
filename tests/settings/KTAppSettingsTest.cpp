/*
 * Checks KTAppSettings in use: which lengths apply when a work type is selected, which numbers the
 * setters refuse or convert, what counts as a user action against a base version, and access by
 * key. Stored data comes in through setValueForKey or ZKTreeItemDictionary and has to keep the
 * same limits as the typed setters. The appearance and the shortcut sound live in UserDefaults and
 * not in the item, so their tests clear those keys with ScopedDefaultsKey. A RecordingNotifier is
 * attached by raw pointer and must be detached before it is destroyed.
 */
#include "settings/KTAppSettings.h"

#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/settings/SettingsTestSupport.h"
#include "util/ZKNotFound.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Settings of 25/5/15 minutes with a long break after 4, and one work type of 50/10/30 after 2.
class SelectedWorkType : public ::testing::Test {
  protected:
    // All four numbers differ between the settings and the work type, so each part of the text
    // from lengths() shows which of the two it came from.
    void SetUp() override {
        settings->setPomodoroLenght(25);
        settings->setRestTime(5);
        settings->setBigRestTime(15);
        settings->setPomodorosInPeriodCount(4);
        workType->setWorkIntervalDuration(50);
        workType->setShortBreakIntervalDuration(10);
        workType->setLongBreakIntervalDuration(30);
        workType->setLongBreakAfterIntervals(2);
    }

    // Joins the four getters that depend on the selection into one text such as "50/10/30 after
    // 2", so a mix of both sources shows in a single comparison.
    std::string lengths() const {
        return std::to_string(settings->pomodoroLenghtSelected()) + "/" +
               std::to_string(settings->restTimeSelected()) + "/" +
               std::to_string(settings->bigRestTimeSelected()) + " after " +
               std::to_string(settings->pomodorosInPeriodCountSelected());
    }

    std::shared_ptr<KTAppSettings> settings = ZKTreeItem::create<KTAppSettings>();
    // Must stay below settings, because members are initialised in the order they are declared.
    // The fixture shares ownership with the manager, so the object outlives its deletion there.
    std::shared_ptr<KTWorkType> workType = settings->workTypesManager()->addNewWorkType();
};

TEST_F(SelectedWorkType, NoSelectionUsesTheSettingsOwnLengths) {
    EXPECT_EQ(settings->selectedWorkType(), nullptr);
    EXPECT_EQ(lengths(), "25/5/15 after 4");
}

TEST_F(SelectedWorkType, SelectionUsesTheWorkTypesLengths) {
    settings->setSelectedWorkTypeID(workType->ID());
    EXPECT_EQ(settings->selectedWorkTypeID(), workType->ID());
    // Compares pointers, so the selection has to be the very object the manager holds and not an
    // equal copy.
    EXPECT_EQ(settings->selectedWorkType(), workType);
    EXPECT_EQ(lengths(), "50/10/30 after 2");
}

TEST_F(SelectedWorkType, UnknownIdIsStoredEmptyAndTheSettingsApply) {
    // A valid selection comes first, so the empty ID below shows that an unknown ID clears the
    // selection and is not merely ignored.
    settings->setSelectedWorkTypeID(workType->ID());
    settings->setSelectedWorkTypeID("no such work type");
    EXPECT_EQ(settings->selectedWorkTypeID(), "");
    EXPECT_EQ(lengths(), "25/5/15 after 4");
}

TEST_F(SelectedWorkType, DeletedWorkTypeFallsBackToTheSettings) {
    settings->setSelectedWorkTypeID(workType->ID());
    // The fixture still owns the work type after this, so the null result shows that the selection
    // depends on what the manager holds, not on whether the object is alive.
    settings->workTypesManager()->deleteChild(workType.get());
    EXPECT_EQ(settings->selectedWorkType(), nullptr);
    EXPECT_EQ(lengths(), "25/5/15 after 4");
}

TEST_F(SelectedWorkType, LongBreakPeriodOfZeroUsesTheGlobalPeriod) {
    // A period of 0 made every break long and left the round count to divide by 0.
    workType->setLongBreakAfterIntervals(0);
    // Only the period falls back: 50/10/30 still comes from the work type and the 4 from the
    // settings.
    settings->setSelectedWorkTypeID(workType->ID());
    EXPECT_EQ(lengths(), "50/10/30 after 4");
}

TEST(KTAppSettings, PeriodCountNeverBecomesZero) {
    auto settings = ZKTreeItem::create<KTAppSettings>();
    settings->setPomodorosInPeriodCount(5);
    // The 0 is dropped and not raised to 1, so the 5 set before stays.
    settings->setPomodorosInPeriodCount(0);
    EXPECT_EQ(settings->pomodorosInPeriodCount(), 5u);
    // Stored data reaches the same setter.
    settings->setValueForKey(0, "pomodorosInPeriodCount");
    EXPECT_EQ(settings->pomodorosInPeriodCount(), 5u);
}

TEST(KTAppSettings, DailyGoalOfZeroIsKeptAsNoGoal) {
    auto settings = ZKTreeItem::create<KTAppSettings>();
    settings->setPomodorosPerDay(0);
    EXPECT_EQ(settings->pomodorosPerDay(), 0u);
    // English uses the singular word for 0.
    EXPECT_EQ(settings->titleStringForCustomValueWithKey("pomodorosPerDay"), "0 interval");
}

TEST(KTAppSettings, EndSoundSettersMigrateAndBound) {
    auto settings = ZKTreeItem::create<KTAppSettings>();
    // Old numbers 1 to 18 move to the range that starts at 100, but not by a fixed step: 1 becomes
    // 101, 5 becomes 106 and 18 becomes 126. 100 and 126 are the ends of the range and are kept.
    // Numbers outside both ranges, such as 19, 99 or 127, end at 100.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> table = {
        {0, 100},  {1, 101},   {5, 106},   {18, 126},  {19, 100},  {20, 100},
        {99, 100}, {100, 100}, {126, 126}, {127, 100}, {150, 100},
    };
    for (const auto& [given, stored] : table) {
        SCOPED_TRACE(given);
        // The two end sounds follow the same rule, so each row goes through both setters.
        settings->setSoundPomodoroFinishedIndex(given);
        settings->setSoundRestFinishedIndex(given);
        EXPECT_EQ(settings->soundPomodoroFinishedIndex(), stored);
        EXPECT_EQ(settings->soundRestFinishedIndex(), stored);
    }
}

TEST(KTAppSettings, ConstantGettersStoreTheirFieldAllTheSame) {
    auto settings = ZKTreeItem::create<KTAppSettings>();
    settings->setMaxPauseTimeInterval(60);
    settings->setSoundNotificationAboutFinishOSX(false);
    // The getters go on giving their constants after 60 and false were set, so a caller cannot
    // read back what it wrote to these two properties.
    EXPECT_EQ(settings->maxPauseTimeInterval(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(settings->soundNotificationAboutFinishOSX());
}

TEST(KTAppSettings, UserActionIgnoresTheEndSoundsAndSubItemIds) {
    auto base = ZKTreeItem::create<KTAppSettings>();
    auto local = ZKTreeItem::create<KTAppSettings>();
    // Two new items must compare as unchanged; otherwise the results after the edits below would
    // prove nothing.
    EXPECT_FALSE(local->hasUserActionAfterBaseVersion(base.get()));

    // 110 and 120 lie between the bounds of 100 and 126 and differ from the default of 101, so the
    // two items now hold different end sounds.
    local->setSoundPomodoroFinishedIndex(110);
    local->setSoundRestFinishedIndex(120);
    EXPECT_FALSE(local->hasUserActionAfterBaseVersion(base.get()));

    // The same work type made on both sides carries different ids.
    base->workTypesManager()->addNewWorkType();
    local->workTypesManager()->addNewWorkType();
    EXPECT_FALSE(local->hasUserActionAfterBaseVersion(base.get()));

    // 45 replaces the usual 25 minutes, so the work types now differ in content and not just in
    // ID.
    local->workTypesManager()->totalChildAtIndex(0)->setValueForKey(45, "workIntervalDuration");
    EXPECT_TRUE(local->hasUserActionAfterBaseVersion(base.get()));
}

// The settings' own test hid the tree item's instead of overriding it: through a ZKTreeItem* the
// generic test ran, and other end sounds or equal work types with other ids counted as changes.
TEST(KTAppSettings, UserActionIsTheSettingsOwnThroughATreeItem) {
    auto base = ZKTreeItem::create<KTAppSettings>();
    auto local = ZKTreeItem::create<KTAppSettings>();
    local->setSoundPomodoroFinishedIndex(110);
    base->workTypesManager()->addNewWorkType();
    local->workTypesManager()->addNewWorkType();
    // The call has to go through the base type: on a KTAppSettings it would reach the right
    // function even if that function were not virtual.
    const ZKTreeItem& item = *local;
    EXPECT_FALSE(item.hasUserActionAfterBaseVersion(base.get()));
    local->setRestTime(9);
    EXPECT_TRUE(item.hasUserActionAfterBaseVersion(base.get()));
    // A null base version is accepted and counts as a change.
    EXPECT_TRUE(item.hasUserActionAfterBaseVersion(nullptr));
}

// A stored NaN volume was kept, and then the settings never equalled any copy: every sync saw a change.
TEST(KTAppSettings, StoredNumbersThatAreNotFiniteReadAsMissing) {
    auto fresh = ZKTreeItem::create<KTAppSettings>();
    // Starts from the full dictionary of a new item and replaces two entries, so a difference at
    // the end can only come from those two.
    Value::Dictionary stored = ZKTreeItemDictionary::toDictionary(*fresh);
    stored["chronometerVolume"] = std::nan("");
    stored["notificationsVolume"] = double(INFINITY);
    // Creating the item fills in the defaults, so a stored value that counts as missing leaves
    // them in place.
    auto read = ZKTreeItem::create<KTAppSettings>();
    ZKTreeItemDictionary::configureWithDictionary(*read, Value(stored));
    EXPECT_FLOAT_EQ(read->chronometerVolume(), fresh->chronometerVolume());
    EXPECT_FLOAT_EQ(read->notificationsVolume(), fresh->notificationsVolume());
    // NaN is not equal even to itself, so a volume that had kept it would fail here.
    EXPECT_TRUE(read->isEqual(*fresh));
}

// Stored numbers outside a float's range became infinite volumes (undefined behaviour) that then
// read as missing, so every round trip changed the settings and reported a user action; a stored
// -7 minutes became 2^64-7.
TEST(KTAppSettings, StoredNumbersOutsideTheirPropertysRangeReadAsMissing) {
    auto fresh = ZKTreeItem::create<KTAppSettings>();
    // A float ends near 3.4e38, so 3.5e38 is just too large and the other two are far outside. The
    // minute counts are unsigned, and the negative number is tried both as an integer and as a
    // double because a stored number may be either.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"chronometerVolume", 1e300},
        {"notificationsVolume", -1e39},
        {"backgroundWorkSoundVolume", 3.5e38},
        {"pomodoroLenght", -7},
        {"restTime", -7.0},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        // Built anew for each case, so only one key is out of range at a time.
        Value::Dictionary stored = ZKTreeItemDictionary::toDictionary(*fresh);
        stored[key] = value;
        auto read = ZKTreeItem::create<KTAppSettings>();
        ZKTreeItemDictionary::configureWithDictionary(*read, Value(stored));
        EXPECT_TRUE(read->valueForKey(key) == fresh->valueForKey(key));
        EXPECT_TRUE(read->isEqual(*fresh));
        EXPECT_FALSE(read->hasUserActionAfterBaseVersion(fresh.get()));
    }
}

// The settings screen works by key, but "appAppearance" and "soundOnShortcut" answered nothing.
TEST(KTAppSettings, AppearanceAndShortcutSoundAreReachedByKey) {
    // Both keys are removed now and again at the end, so the test neither sees earlier values nor
    // leaves its own behind.
    ScopedDefaultsKey appearance("as_app_appearance"), sound("soundOnShortcut");
    auto settings = ZKTreeItem::create<KTAppSettings>();
    // The 2 is an index into the resource's list of values; what gets stored is the value found
    // there.
    settings->setValueWithIdentifierValueIndex("appAppearance", 2);
    EXPECT_EQ(KTAppSettings::appAppearance(),
              KTAppSettings::dictionaryForKey("appAppearance")["Values"].array().at(2).toUInt64());
    EXPECT_EQ(settings->selectedIndexForKey("appAppearance"), 2u);
    // Here the 1 is the value itself. It also stands at index 1 of the list, as the last check on
    // the appearance shows.
    settings->setAppAppearance(1);
    EXPECT_EQ(settings->valueForKey("appAppearance").toUInt64(), 1u);
    EXPECT_EQ(settings->selectedIndexForKey("appAppearance"), 1u);

    EXPECT_TRUE(settings->setValueForKey(false, "soundOnShortcut"));
    // Read through the class and not the object, because the flag belongs to the program's
    // defaults and every settings object shares it.
    EXPECT_FALSE(KTAppSettings::soundOnShortcut());
    EXPECT_TRUE(settings->valueForKey("soundOnShortcut") == Value(false));
    settings->setValueForKey(true, "soundOnShortcut");
    EXPECT_TRUE(settings->valueForKey("soundOnShortcut") == Value(true));
}

TEST(KTAppSettings, UserActionSeesAnyOtherKey) {
    auto base = ZKTreeItem::create<KTAppSettings>();
    // One key of each kind: a whole number, a flag, a float and a text.
    for (const std::string key :
         {"restTime", "isAutorepeatEnabled", "chronometerVolume", "backgroundRestCustomSound"}) {
        SCOPED_TRACE(key);
        auto local = ZKTreeItem::create<KTAppSettings>();
        // 1 differs from the defaults of the first three keys, which are 5, false and 0.5. The
        // custom sound needs a text instead.
        local->setValueForKey(key == "backgroundRestCustomSound" ? Value("bell") : Value(1), key);
        EXPECT_TRUE(local->hasUserActionAfterBaseVersion(base.get()));
    }
}

TEST(KTAppSettings, AppearanceIsWrittenToBothDefaultsAndAnnounced) {
    ScopedDefaultsKey appearance("as_app_appearance");
    auto settings = ZKTreeItem::create<KTAppSettings>();
    RecordingNotifier notifier;
    settings->setEventsNotifier(&notifier);

    settings->setAppAppearance(2);
    EXPECT_EQ(KTAppSettings::appAppearance(), 2u);
    // New objects on the same paths read the files again, so the checks below see what was written
    // out and not what the shared objects hold in memory.
    UserDefaults reread(UserDefaults::standard().path()), rereadGroup(UserDefaults::suite(kAppGroup).path());
    EXPECT_EQ(reread.integerForKey("as_app_appearance"), 2);
    EXPECT_EQ(rereadGroup.integerForKey("as_app_appearance"), 2);
    ASSERT_EQ(notifier.calls.size(), 1u);
    // The recorded text names the item, the key, and the old and new value; the old value is 0
    // because the key had been removed.
    EXPECT_EQ(notifier.calls[0], "propDid settings.appAppearance 0->2");

    // Setting the value it already has is no change and must not send a second event.
    settings->setAppAppearance(2);
    EXPECT_EQ(notifier.calls.size(), 1u);
    // The notifier was declared after the settings and is destroyed before them, so its pointer
    // has to be taken out first.
    settings->setEventsNotifier(nullptr);
}

TEST(KTAppSettings, ShortcutSoundIsOnUntilTurnedOff) {
    ScopedDefaultsKey sound("soundOnShortcut");
    // The key has just been removed, so this is the answer for an absent value.
    EXPECT_TRUE(KTAppSettings::soundOnShortcut());
    KTAppSettings::setSoundOnShortcut(false);
    EXPECT_FALSE(KTAppSettings::soundOnShortcut());
    EXPECT_FALSE(UserDefaults(UserDefaults::standard().path()).boolForKey("soundOnShortcut"));
    // The stored false must be present in the file: an absent key would read as on again.
    EXPECT_FALSE(UserDefaults(UserDefaults::standard().path()).objectForKey("soundOnShortcut").isNone());
}

TEST(KTAppSettings, SubItemChangesReachTheSettingsNotifier) {
    auto settings = ZKTreeItem::create<KTAppSettings>();
    RecordingNotifier notifier;
    settings->setEventsNotifier(&notifier);
    // Called before the work type is made, so that both adding it and changing its title are
    // observed.
    settings->beginObservation();

    auto workType = settings->workTypesManager()->addNewWorkType();
    workType->setTitle("Writing");

    // Searching in the joined text lets other events come before, between or after the two
    // expected ones, and a miss prints the whole record.
    std::string seen;
    for (const auto& call : notifier.calls)
        seen += call + "\n";
    EXPECT_NE(seen.find("did 0 " + workType->ID()), std::string::npos) << seen;
    EXPECT_NE(seen.find("propDid " + workType->ID() + ".title"), std::string::npos) << seen;
    settings->setEventsNotifier(nullptr);
}

TEST(KTAppSettings, ComboValuesComeFromTheResource) {
    auto settings = ZKTreeItem::create<KTAppSettings>();
    const Value::Array values = KTAppSettings::dictionaryForKey("pomodoroLenght")["Values"].array();
    // Stops the test here if the list is too short, since values[1] is read below.
    ASSERT_GT(values.size(), 2u);

    settings->setValueWithIdentifierValueIndex("pomodoroLenght", 1);
    EXPECT_EQ(settings->pomodoroLenght(), values[1].toUInt64());
    EXPECT_EQ(settings->selectedIndexForKey("pomodoroLenght"), 1u);

    // The size is the smallest index out of range. The call must change nothing, so the value from
    // index 1 stays.
    settings->setValueWithIdentifierValueIndex("pomodoroLenght", values.size()); // past the end
    EXPECT_EQ(settings->pomodoroLenght(), values[1].toUInt64());

    // A custom value need not be in the list: 17 is stored, but no index can be given for it.
    settings->setValueCustomValueForKey(17, "pomodoroLenght");
    EXPECT_EQ(settings->pomodoroLenght(), 17u);
    EXPECT_EQ(settings->selectedIndexForKey("pomodoroLenght"), ZKNotFound);
    EXPECT_EQ(settings->selectedIndexForKey("runOnStart"), ZKNotFound); // no list
    // An unknown key gives an empty Value, which the caller can test with isNone.
    EXPECT_TRUE(KTAppSettings::dictionaryForKey("no such key").isNone());
}

} // namespace
