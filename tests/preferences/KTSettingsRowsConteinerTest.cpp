/*
 * Turns the rows that KTSettingsRowsConteiner builds for a section into text, one line a row, and
 * compares the whole listing. RowsSource hands the container its settings and blocker, and
 * RowsTest::section() makes a new container for each call, so a listing shows the state of the
 * fixture's objects at that moment. Types 0 to 3 are the general, work type, notification and
 * blocking sections. The last two are tested empty, partly filled or full, because they pad short
 * lists with empty rows.
 */
#include "preferences/KTSettingsRowsConteiner.h"

#include "platform/foundation/Bundle.h"
#include "tests/preferences/SettingsScreenFixture.h"

#include <gtest/gtest.h>

namespace {

// "title|key|class|height|details", one row a line; "-" for none.
std::string render(const KTSettingsRowsConteiner& rows) {
    std::string text;
    for (const auto& row : rows.rows()) {
        // A missing value prints as "-" and an empty one as nothing, which keeps a filler row
        // ("-|-|") apart from an empty website entry ("|1|"). The details flag has three states:
        // missing, YES and NO. Heights lose any fraction in the cast.
        text += row.title().value_or("-") + "|" + row.key().value_or("-") + "|" + row.cellClass() + "|" +
                std::to_string(int(row.height())) + "|" +
                (row.details() ? (*row.details() ? "YES" : "NO") : "-") + "\n";
    }
    return text;
}

// Lends the container its two models. The blocker is a plain pointer that this class does not own,
// and it stays null until a test sets it.
class RowsSource : public KTSettingsRowsConteinerDataSource {
  public:
    KTAppSettings* settings() override { return settingsObject.get(); }
    ZKAppWebsiteBlocker* blocker() override { return blockerObject; }
    std::shared_ptr<KTAppSettings> settingsObject = ZKTreeItem::create<KTAppSettings>();
    ZKAppWebsiteBlocker* blockerObject = nullptr;
};

class RowsTest : public SettingsScreenFixture {
  protected:
    // Lists the rows of one section as text. The source is filled and attached before the type is
    // set, so the container can reach both models when it builds its rows.
    std::string section(std::int64_t type) {
        KTSettingsRowsConteiner rows;
        RowsSource source;
        source.settingsObject = settingsObject;
        source.blockerObject = &blockerObject;
        rows.setDataSource(&source);
        rows.setType(type);
        const std::string text = render(rows);
        // The source is declared after the container and so is destroyed first; detaching it keeps
        // the container from holding a dangling pointer.
        rows.setDataSource(nullptr);
        return text;
    }
};

TEST_F(RowsTest, GeneralAndNotificationSectionsListTheirFixedRows) {
    EXPECT_EQ(section(0), "Appearance|appAppearance|KTSettingsComboBoxRow|25|-\n"
                          "Launch at startup|runOnStart|KTCheckBoxSettingsCell|25|-\n"
                          "Show timer in menu bar|showTimerInStatusBarOSX|KTCheckBoxSettingsCell|25|-\n"
                          "Skip break if idle|resetRoundIfRestIsMoreThatBigRest|KTCheckBoxSettingsCell|25|-\n"
                          "Auto-start timer|isAutorepeatEnabled|KTCheckBoxSettingsCell|25|-\n"
                          "Show task \"Other\"|isDefaultTaskVisible|KTCheckBoxSettingsCell|25|-\n"
                          "Shortcuts|shortcutSection|KTSettingsSectionCellView|25|-\n"
                          "Shortcuts|shortcut|KTSettingsShortcutCellView|69|-\n"
                          "Synchronization|Synchronization|KTSettingsSectionCellView|25|-\n"
                          "Auth|auth|KTAuthCellView|76|-\n");
    EXPECT_EQ(section(2),
              "Work completed sound|soundPomodoroFinishedIndex|KTSettingsComboBoxRow|25|-\n"
              "End break sound|soundRestFinishedIndex|KTSettingsComboBoxRow|25|-\n"
              "Sound on shortcut|soundOnShortcut|KTCheckBoxSettingsCell|25|-\n"
              "Completion notifications|notifyAboutFinishOnOSX|KTCheckBoxSettingsCell|25|-\n"
              "Notifications sound level|notificationsVolume|KTSlliderCellView|65|-\n"
              "-|separator|KTSeparatorCellView|20|-\n"
              "Chronometer sound|chronometrSoundEnabled|KTCheckBoxSettingsCell|25|-\n"
              "Chronometer on break|chronometrOnBreakEnabled|KTCheckBoxSettingsCell|25|-\n"
              "Chronometer frequency|frequency|KTTimeIntervalCellView|25|-\n"
              "Chronometer sound level|chronometerVolume|KTSlliderCellView|65|-\n"
              "-|separator|KTSeparatorCellView|20|-\n"
              "App blocked notifications|appBlockedNotification|KTCheckBoxSettingsCell|25|-\n"
              "App blocked notifications sound|appBlockedNotificationSound|KTCheckBoxSettingsCell|25|-\n");
    // A type outside 0 to 3, negative ones included, gives no rows at all.
    EXPECT_EQ(section(4), "");
    EXPECT_EQ(section(-1), "");
}

TEST_F(RowsTest, WorkTypesAreFilledUpToThreeRows) {
    const std::string head = "Default Activity|defaultActivitySection|KTSettingsSectionCellView|30|-\n"
                             "Work interval duration|pomodoroLenght|KTSettingsComboBoxRow|25|-\n"
                             "Short break duration|restTime|KTSettingsComboBoxRow|25|-\n"
                             "Long break duration|bigRestTime|KTSettingsComboBoxRow|25|-\n"
                             "Long break after|pomodorosInPeriodCount|KTSettingsComboBoxRow|25|-\n"
                             "Target per day|pomodorosPerDay|KTSettingsComboBoxRow|25|-\n"
                             "Work Types|workTypesSection|KTSettingsSectionCellView|40|-\n";
    // The help text is looked up in the same bundle the rows use, so a change in its wording does
    // not break the comparison.
    const std::string tail = std::string("Add Work Type|addWorkType|KTAddWorkTypeCellView|30|-\n") +
                             Bundle::main().localizedString("Settings activity help") +
                             "|workTypeHelp|KTWorkTypeHelpCellView|75|-\n";
    const std::string filler = "-|-|KTWorkTypeCellView|30|-\n";
    // With no work types, three placeholder rows appear. Only the first has a key,
    // "first_empty_row"; the other two have neither title nor key.
    EXPECT_EQ(section(1), head + "-|first_empty_row|KTWorkTypeCellView|30|-\n" + filler + filler + tail);

    auto& manager = *settingsObject->workTypesManager();
    std::string rows;
    for (int i = 0; i < 5; ++i) {
        auto workType = manager.addNewWorkType();
        // The first title holds markup, which has to come through unchanged.
        workType->setTitle(i == 0 ? "<b>Deep</b>" : "W" + std::to_string(i));
        rows += workType->title() + "|" + workType->ID() + "|KTWorkTypeCellView|30|-\n";
        // Two work types need one filler to make three rows. That filler has no key:
        // "first_empty_row" appears only when the list is empty.
        if (i == 1) {
            EXPECT_EQ(section(1), head + rows + filler + tail);
        }
    }
    // Five work types are past the minimum, so they are all listed and no filler is added.
    EXPECT_EQ(section(1), head + rows + tail);

    // Without a data source the section looks the same as with an empty list, although the
    // fixture's manager holds five work types by now.
    KTSettingsRowsConteiner orphan;
    orphan.setType(1);
    EXPECT_EQ(render(orphan), head + "-|first_empty_row|KTWorkTypeCellView|30|-\n" + filler + filler + tail);
}

TEST_F(RowsTest, BlockListsAreFilledUpToFourRowsAndWebsitesAreKeyedByIndex) {
    // The last column tells the two lists apart: YES on application rows and NO on website rows,
    // fillers included.
    const std::string appFiller = "-|-|KTBlockItemCellView|28|YES\n";
    const std::string siteFiller = "-|-|KTBlockItemCellView|28|NO\n";
    const std::string addApp = "Add app to the block list|addAppToBlock|KTAddWorkTypeCellView|40|-\n"
                               "Websites Blocking|websitesBlockSection|KTSettingsSectionCellView|30|-\n";
    const std::string tail =
        std::string("Add website to the block list|addWebsiteToBlock|KTAddWorkTypeCellView|35|-\n") +
        Bundle::main().localizedString("Blocking help") + "|workTypeHelp|KTWorkTypeHelpCellView|27|-\n";
    const std::string head = "Apps Blocking|appsBlockSection|KTSettingsSectionCellView|30|-\n";
    // Each list is padded to four rows on its own, with its own "first_empty_row", so that key
    // occurs twice in this section.
    EXPECT_EQ(section(3), head + "-|first_empty_row|KTBlockItemCellView|28|YES\n" + appFiller + appFiller +
                              appFiller + addApp + "-|first_empty_row|KTBlockItemCellView|28|NO\n" +
                              siteFiller + siteFiller + siteFiller + tail);

    std::string apps;
    for (int i = 0; i < 5; ++i) {
        const std::string path = "/usr/bin/app" + std::to_string(i) + ".bin";
        blockerObject.addApp(path);
        // The title is the file name without its extension and the key is the full path:
        // "/usr/bin/app0.bin" shows as "app0".
        apps += "app" + std::to_string(i) + "|" + path + "|KTBlockItemCellView|28|YES\n";
    }
    // Four entries fill the minimum exactly, so no filler follows. The key is the position, which
    // still tells rows apart when a text is empty, and the quotes and markup must come out
    // unchanged.
    blockerObject.setWebsites({"a.com", "", "\"]);x(", "<b>"});
    EXPECT_EQ(section(3), head + apps + addApp + "a.com|0|KTBlockItemCellView|28|NO\n" +
                              "|1|KTBlockItemCellView|28|NO\n" + "\"]);x(|2|KTBlockItemCellView|28|NO\n" +
                              "<b>|3|KTBlockItemCellView|28|NO\n" + tail);
}

} // namespace
