/*
 * Drives the settings window through real Qt widgets and events and checks what reaches the
 * settings object, the blocker, the alerts and the sound previews. A typical test opens the
 * window, shows a section, reaches a row's widget by its settings key, acts on it and then
 * settles, which advances the virtual clock and delivers deferred deletions. Settling can replace
 * rows, so cells are looked up again rather than kept. Where Qt's own timing matters, as with
 * popups and focus, the tests poll with eventually. The look and the standard defaults belong to
 * the whole process and have to be put back after a change.
 */
#include "app/ui/KTSettingsButtonRow.h"
#include "app/ui/KTSettingsViewController.h"
#include "app/ui/KTSettingsWindowController.h"
#include "app/ui/KTWorkTypeSettingsWindowController.h"
#include "app/ui/ZKViewController.h"
#include "controls/KTComboBox.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "settings/KTAppSettings.h"
#include "tests/controls/CutText.h"
#include "sync/ZKTreeItemNetworkStorage.h"
#include "tests/app/ui/SettingsWindowFixture.h"
#include "tests/support/BlockerOnFakes.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"

#include <QAbstractAnimation>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

class SettingsWindowTest : public SettingsWindowFixture {
  protected:
    // Presses "+" under the work types of the shown intervals tab; the editor it opens.
    KTWorkTypeSettingsWindowController* addWorkType() {
        cell("addWorkType")->findChild<QToolButton*>("addButton")->click();
        settle();
        return screen().workTypeEditor();
    }
};

// Whether any line field alive holds that text.
bool anyFieldHolds(const QString& text) {
    // allWidgets also covers hidden widgets and those without a parent, so a field kept alive
    // after its screen has left the window is still found.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && edit->text() == text) return true;
    return false;
}

TEST_F(SettingsWindowTest, TheAccountScreensLeaveNoPasswordBehindOnAPopOrAClose) {
    const QString password = QStringLiteral("typed-Secret-1");
    open();
    // The pop has to come first, because the second round still needs the window open to launch
    // the login screen again.
    for (bool closeWindow : {false, true}) {
        SCOPED_TRACE(closeWindow ? "close" : "pop");
        window->doLaunchAction(1);
        settle();
        QLineEdit* field = nullptr;
        // The echo mode and visibility pick out the password field without relying on an object
        // name.
        for (QLineEdit* edit : window->window()->findChildren<QLineEdit*>())
            if (edit->echoMode() == QLineEdit::Password && edit->isVisible()) field = edit;
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, password);
        // Proves that the search can find the typed text; without it the negative check below
        // would also pass if the typing had gone nowhere.
        ASSERT_TRUE(anyFieldHolds(password));
        if (closeWindow)
            window->window()->close();
        else
            window->navigationController().popViewController();
        // Delivers the deferred deletions, so a screen that was only scheduled for deletion is
        // really gone before the search.
        settle();
        EXPECT_FALSE(anyFieldHolds(password));
    }
}

// Hiding a focused screen handed its focus on as a Tab would, and a list box focused by Tab opens
// its list: after a sign-up the first click only closed a list nobody asked for.
TEST_F(SettingsWindowTest, LeavingAnAccountScreenLeavesTheFocusOnTheSettingsScreen) {
    open();
    ZKNavigationController& stack = window->navigationController();
    // Each round launches the sign-up screen and leaves it with the focus on its next focusable
    // widget. The number of widgets is known only once the screen is up, so the loop ends from
    // inside: with three of them, rounds 0 to 2 test and round 3 only pops.
    for (int index = 0;; ++index) {
        window->doLaunchAction(0);
        settle();
        ZKViewController* signUp = stack.currentController();
        // Makes sure the launch put a screen above the root, as the pops below are meant for that
        // screen.
        ASSERT_NE(signUp, stack.controllersArray().front().get());
        QList<QWidget*> focusable;
        // TabFocus is one bit of the policy, so widgets with StrongFocus or WheelFocus are taken
        // as well, while those with ClickFocus alone are left out.
        for (QWidget* child : signUp->view()->findChildren<QWidget*>())
            if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus))
                focusable.push_back(child);
        if (index >= focusable.size()) {
            stack.popViewController();
            break;
        }
        SCOPED_TRACE(index);
        focusable[index]->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), focusable[index]);
        stack.popViewController();
        // Where the focus went is judged only when no slide is running; having no transition at
        // all counts as finished.
        ASSERT_TRUE(eventually([&] {
            return !stack.transition() || stack.transition()->state() != QAbstractAnimation::Running;
        }));
        QWidget* root = stack.currentController()->view();
        QWidget* focused = QApplication::focusWidget();
        // isAncestorOf is false for the widget itself, hence the separate comparison with the
        // root. It is false for null too, so losing the focus altogether also fails here.
        EXPECT_TRUE(focused == root || root->isAncestorOf(focused));
        EXPECT_FALSE(qobject_cast<KTComboBox*>(focused));
        settle();
    }
}

TEST_F(SettingsWindowTest, TitlesFollowTheScreenOnTopAndTheHeightIsFixedFromTheBottom) {
    open();
    EXPECT_EQ(window->window()->windowTitle(), "Settings");
    EXPECT_EQ(window->window()->height(), 559);
    // The bottom edge lies at 100 + 300 = 400. With the height fixed at 559, the top has to move
    // to 400 - 559 = -159, while the left edge and the width stay.
    window->window()->setGeometry(100, 100, 500, 300);
    window->updateHeight();
    EXPECT_EQ(window->window()->geometry(), QRect(100, 400 - 559, 500, 559));

    window->doLaunchAction(1);
    EXPECT_EQ(window->window()->windowTitle(), "Login");
    window->navigationController().popViewController();
    EXPECT_EQ(window->window()->windowTitle(), "Settings");
    window->doLaunchAction(0);
    EXPECT_EQ(window->window()->windowTitle(), "Sign Up");
}

TEST_F(SettingsWindowTest, TheChronometerSwitchGreysItsRowsAtOnce) {
    open();
    showSection(2);
    // In fresh settings the chronometer sound is off, so the three rows that depend on it start
    // disabled.
    EXPECT_FALSE(enabled("chronometrOnBreakEnabled"));
    EXPECT_FALSE(enabled("frequency"));
    EXPECT_FALSE(enabled("chronometerVolume"));
    cell("chronometrSoundEnabled")->findChild<QCheckBox*>("checkBox")->click();
    settle();
    EXPECT_TRUE(settingsObject->chronometrSoundEnabled());
    EXPECT_TRUE(enabled("chronometrOnBreakEnabled"));
    EXPECT_TRUE(enabled("frequency"));
    EXPECT_TRUE(enabled("chronometerVolume"));
}

// Each click rebuilds every row from inside the clicked box's own signal.
TEST_F(SettingsWindowTest, ClickingEveryCheckBoxOfEverySectionIsSafe) {
    open();
    for (int section = 0; section < 4; ++section) {
        showSection(section);
        // The keys are gathered before the first click, because a click rebuilds the rows and
        // would pull the container out from under this loop.
        std::vector<std::string> keys;
        for (const auto& row : screen().settingsLogic().rowsContainer().rows())
            if (row.cellClass() == "KTCheckBoxSettingsCell" || row.cellClass() == "KTSettingsSectionCellView")
                keys.push_back(row.key().value_or(""));
        for (const std::string& key : keys) {
            SCOPED_TRACE(key);
            // The cell is looked up by key for each click, since the click before it replaced the
            // rows. A cell without a check box is passed over.
            if (auto* box = cell(key)->findChild<QCheckBox*>("checkBox")) {
                box->click();
                settle();
            }
        }
    }
    // The end values of these two switches show that the clicks reached both the settings object
    // and the blocker.
    EXPECT_TRUE(settingsObject->isAutorepeatEnabled());
    EXPECT_FALSE(blockerObject.appsBlockingAllowed());
}

// Programs with an entry naming an icon file, one naming a theme icon, and one without an entry.
TEST_F(SettingsWindowTest, AnApplicationRowShowsTheIconItsDesktopEntryNames) {
    namespace fs = std::filesystem;
    // The test brings its own icon theme, programs and desktop entries in a temporary folder.
    // XDG_DATA_HOME, XDG_DATA_DIRS, PATH and Qt's theme search path are then pointed into it, so
    // that what is installed on the machine does not decide the outcome.
    TemporaryFolder folder;
    const QString root = QString::fromStdString(folder.path());
    for (const char* sub : {"/bin", "/data/applications", "/icons/testtheme/16x16/apps"})
        QDir().mkpath(root + sub);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before anything reads the theme.
    std::ofstream(folder.path() + "/icons/testtheme/index.theme")
        << "[Icon Theme]\nName=Test\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\n";
    const auto filled = [](QColor colour) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    ASSERT_TRUE(filled(Qt::red).save(root + "/red.png"));
    ASSERT_TRUE(filled(Qt::blue).save(root + "/icons/testtheme/16x16/apps/blue-app.png"));
    std::vector<std::string> programs;
    for (const char* name : {"painter", "themed", "bare"}) {
        const std::string path = folder.path() + "/bin/" + name;
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, fs::perms::owner_all);
        // The canonical path resolves any symbolic link on the way to the temporary folder. The
        // same string goes to the blocker and, for the second program, into the Exec line of its
        // entry.
        programs.push_back(fs::canonical(path).string());
    }
    // This entry names its program by bare name with a field code, the next one by full path, so
    // both forms of Exec are covered.
    std::ofstream(folder.path() + "/data/applications/painter.desktop")
        << "[Desktop Entry]\nExec=painter %F\nIcon=" << folder.path() << "/red.png\n";
    std::ofstream(folder.path() + "/data/applications/themed.desktop")
        << "[Desktop Entry]\nExec=" << programs[1] << "\nIcon=blue-app\n";
    const ScopedEnvironment data("XDG_DATA_HOME", folder.path() + "/data");
    const ScopedEnvironment dirs("XDG_DATA_DIRS", folder.path() + "/none");
    const ScopedEnvironment path("PATH", folder.path() + "/bin");
    QIcon::setThemeSearchPaths({root + "/icons"});
    QIcon::setThemeName(QStringLiteral("testtheme"));
    for (const std::string& program : programs)
        blockerObject.addApp(program);

    open();
    showSection(3);
    std::vector<QRgb> centres;
    // The test icons are filled with one colour, so a single pixel near the middle tells which
    // file was used. The checks by index rely on the labels being found in the order in which the
    // programs were added.
    for (QLabel* icon : window->window()->findChildren<QLabel*>("applicationIcon"))
        if (icon->isVisible()) centres.push_back(icon->pixmap().toImage().pixel(8, 8));
    ASSERT_EQ(centres.size(), 3u);
    EXPECT_EQ(centres[0], QColor(Qt::red).rgb());
    EXPECT_EQ(centres[1], QColor(Qt::blue).rgb());
    // The program without an entry may show whatever icon it gets, but not one that belongs to its
    // neighbours.
    EXPECT_NE(centres[2], QColor(Qt::red).rgb());
    EXPECT_NE(centres[2], QColor(Qt::blue).rgb());
}

TEST_F(SettingsWindowTest, AWebsiteBeingTypedSurvivesARebuildAndIsStoredWhenTheWindowCloses) {
    open();
    auto* field = addWebsiteRow();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_EQ(field->placeholderText(), "website.com");
    field->setText("exa");

    screen().update();
    settle();
    // The rebuild may have deleted the first field, so the pointer is fetched again before it is
    // used.
    field = screen().editingCellView()->findChild<QLineEdit*>("websiteField");
    EXPECT_EQ(field->text(), "exa");
    // Position 3 is just behind the three letters of "exa", so the user can go on typing where the
    // rebuild interrupted.
    EXPECT_EQ(field->cursorPosition(), 3);

    // Return is not pressed: closing the window while the field has the focus has to be enough to
    // store the text.
    field->setFocus();
    window->window()->close();
    settle();
    EXPECT_EQ(blockerObject.websites(), std::vector<std::string>{"exa"});
}

// The field's own menu (Paste) took the focus, which ended the typing: the empty row went, and the
// menu with it, before anything could be pasted.
TEST_F(SettingsWindowTest, TheMenuOfAWebsiteBeingTypedKeepsItsRowForThePaste) {
    open();
    // QPointer becomes null when the field is deleted, so the check after the menu has opened
    // reports a lost row instead of reading freed memory.
    QPointer<QLineEdit> field = addWebsiteRow();
    ASSERT_TRUE(field);
    ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, field->rect().center(),
                                field->mapToGlobal(field->rect().center()));
    QApplication::sendEvent(field, &menuEvent);
    ASSERT_TRUE(eventually([] { return QApplication::activePopupWidget() != nullptr; }));
    settle();
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->isReadOnly());
    // The blocker already holds an entry for the row being typed. One empty string therefore means
    // that the row is still there, while an empty list would mean that opening the menu had ended
    // the typing.
    EXPECT_EQ(blockerObject.websites(), std::vector<std::string>{""});
    QApplication::activePopupWidget()->close();
    ASSERT_TRUE(eventually([&] { return !QApplication::activePopupWidget() && field->hasFocus(); }));

    // Inserting the text directly takes the place of the menu's Paste, so the test does not depend
    // on the clipboard.
    field->insert("example.com");
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(blockerObject.websites(), std::vector<std::string>{"example.com"});
}

TEST_F(SettingsWindowTest, ANewWorkTypeIsGoneWhenItsEditorIsEscaped) {
    open();
    showSection(1);
    KTWorkTypeSettingsWindowController* editor = addWorkType();
    ASSERT_NE(editor, nullptr);
    // The new type is in the list while its editor is still open, so Escape has to take it out
    // again and not merely close the editor.
    EXPECT_EQ(settingsObject->workTypesManager()->childsCount(), 1u);
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(settingsObject->workTypesManager()->childsCount(), 0u);

    // The second round saves instead, showing that an escaped editor does not prevent the next one
    // from opening and that a saved type stays.
    editor = addWorkType();
    editor->workTypeNameTextField()->setText("Deep");
    editor->savePressed();
    settle();
    ASSERT_EQ(settingsObject->workTypesManager()->childsCount(), 1u);
    EXPECT_EQ(settingsObject->workTypesManager()->childAtIndex(0)->title(), "Deep");
}

// The editor's labels took the look's colour once, when made: open across a change to dark, they
// stayed dark grey on the dark back.
TEST_F(SettingsWindowTest, TheWorkTypeEditorsLabelsFollowALookChangeWhileItIsOpen) {
    open();
    showSection(1);
    KTWorkTypeSettingsWindowController* editor = addWorkType();
    ASSERT_NE(editor, nullptr);
    // One open editor goes through both changes, so the labels have to follow the look each time
    // and not only once.
    for (const auto mode : {Appearance::Mode::Dark, Appearance::Mode::Light}) {
        SCOPED_TRACE(mode == Appearance::Mode::Dark ? "to dark" : "back to light");
        Appearance::instance().setMode(mode);
        // The colour is looked up after the mode is set, because the same name gives a different
        // colour in each look.
        const QColor expected = colorNamed("activity_settings_label_color", Qt::red);
        const auto labels = editor->findChildren<QLabel*>();
        // The exact count keeps the loop from passing with nothing to check. It has to be changed
        // along with the editor's labels.
        ASSERT_EQ(labels.size(), 5);
        for (const QLabel* label : labels)
            EXPECT_EQ(label->palette().color(QPalette::WindowText), expected) << label->text().toStdString();
    }
}

TEST_F(SettingsWindowTest, ATypedDurationIsStoredOnReturnOrRefusedBelowItsMinimum) {
    struct Case {
        const char* key;
        const char* typed;
        std::uint64_t stored;
        bool refused; // the value set before (7) stays
    };
    // Text after the number is ignored, so "45 minutes" stores 45, and 1000 is cut to the maximum
    // of 300. Zero shows that the minimum depends on the key: restTime stores it, while
    // pomodoroLenght and pomodorosInPeriodCount refuse it. For refused cases the stored column is
    // not used.
    const Case cases[] = {{"pomodoroLenght", "45", 45, false},   {"pomodoroLenght", "45 minutes", 45, false},
                          {"pomodoroLenght", "abc", 0, true},     {"pomodoroLenght", "0", 0, true},
                          {"pomodoroLenght", "1000", 300, false}, {"restTime", "0", 0, false},
                          {"pomodorosInPeriodCount", "0", 0, true}};
    open();
    showSection(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " <- " + c.typed);
        const auto stored = [&] { return std::uint64_t(settingsObject->valueForKey(c.key).toInt64()); };
        // Each case starts from 7, which none of them types or stores, so a value that was kept
        // can be told from one that was written.
        settingsObject->setValueCustomValueForKey(7, c.key);
        screen().update();
        settle();
        auto* box = cell(c.key)->findChild<KTComboBox*>("comboBox");
        const QString before = box->currentText();
        box->lineEdit()->setText(c.typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        // An accepted value has to show in the box at once, before settling gives the rows a
        // chance to be rebuilt. Only the beginning is compared, since the box may show more than
        // the bare number.
        if (!c.refused) {
            EXPECT_TRUE(box->currentText().startsWith(QString::number(c.stored)));
        }
        settle();
        EXPECT_EQ(stored(), c.refused ? 7u : c.stored);
        // The box is fetched again because settling may have replaced it. After a refusal it has
        // to show its earlier text, otherwise the title that the settings object gives for the
        // stored value.
        EXPECT_EQ(cell(c.key)->findChild<KTComboBox*>("comboBox")->currentText(),
                  c.refused ? before : QString::fromStdString(settingsObject->titleStringForCustomValueWithKey(c.key)));
    }
}

TEST_F(SettingsWindowTest, ADurationListOpensShortlyAfterTheUserFocusesTheBox) {
    open();
    showSection(1);
    const auto box = [&](const char* key) { return cell(key)->findChild<KTComboBox*>("comboBox"); };
    // Each list checked below would have opened before the one focused after it by the user.
    auto* other = box("restTime");
    // Focus set for another reason, or returned when the window becomes active, is not the user
    // choosing this box. Neither may open its list, unlike the mouse and Tab focus used below.
    other->setFocus(Qt::OtherFocusReason);
    other->clearFocus();
    other->setFocus(Qt::ActiveWindowFocusReason);
    auto* duration = box("pomodoroLenght");
    duration->setFocus(Qt::MouseFocusReason);
    // The list opens after a delay, so it is still closed directly after the focus arrives and has
    // to be waited for.
    EXPECT_FALSE(duration->isPopUpOpen());
    EXPECT_TRUE(eventually([&] { return duration->isPopUpOpen(); }));
    EXPECT_FALSE(other->isPopUpOpen());
    // Opening the list is no pick: the rows stay as they are.
    EXPECT_EQ(box("pomodoroLenght"), duration);
    // Closing it (Escape) gives the box its focus back, which opens nothing again.
    closeList(*duration);
    EXPECT_TRUE(duration->hasFocus());
    auto* next = box("bigRestTime");
    next->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(eventually([&] { return next->isPopUpOpen(); }));
    EXPECT_FALSE(duration->isPopUpOpen());
    closeList(*next);
}

// One report per pick clicked in the open list: one preview for a sound, one question for a count
// the running interval would see.
TEST_F(SettingsWindowTest, AnItemClickedInTheOpenListIsReportedOnce) {
    // The question needs a running interval, as the fixture hands out no skip action while
    // interval is empty.
    interval = "work";
    open();
    const auto pick = [&](const std::string& key, int index) {
        auto* box = cell(key)->findChild<KTComboBox*>("comboBox");
        box->showPopup();
        QAbstractItemView* list = box->view();
        // An ASSERT inside the lambda leaves only the lambda, so after a failed pick the test
        // still goes on to its later checks.
        ASSERT_TRUE(eventually([&] { return list->isVisible(); }));
        // The click goes to the middle of the item on the viewport, the widget in which an item
        // view receives its mouse events, so the whole path of a real pick is used.
        const QPoint item = list->visualRect(list->model()->index(index, 0)).center();
        QTest::mouseMove(list->viewport(), item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
        EXPECT_TRUE(eventually([] { return !QApplication::activePopupWidget(); }));
        settle();
    };

    showSection(2);
    pick("soundPomodoroFinishedIndex", 2);
    EXPECT_EQ(settingsObject->selectedIndexForKey("soundPomodoroFinishedIndex"), 2u);
    // The preview is compared with the stored sound index and not with the clicked row 2, so the
    // test does not assume that the two numbers are the same.
    EXPECT_EQ(previews, std::vector<std::uint64_t>{settingsObject->soundPomodoroFinishedIndex()});

    showSection(1);
    // The pick has to change the value: if row 1 is selected it takes row 2, otherwise row 1.
    const std::size_t count = settingsObject->selectedIndexForKey("pomodorosInPeriodCount") == 1 ? 2 : 1;
    pick("pomodorosInPeriodCount", int(count));
    ASSERT_EQ(alerts.pendingCount(), 1u);
    alerts.answer(0);
    settle();
    EXPECT_EQ(alerts.shown().size(), 1u);
    // The fixture counts a skip only if the interval is still the one that was running when the
    // skip action was handed out.
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(settingsObject->selectedIndexForKey("pomodorosInPeriodCount"), count);
}

TEST_F(SettingsWindowTest, TheChronometerCountStepsWithTheArrowsAndIsBroughtIntoRangeOnReturn) {
    struct Case {
        const char* text;
        Qt::Key key;
        const char* shown;
        std::int64_t storedSeconds; // 0: nothing reported
    };
    // The arrows change only the text and stop at the ends, so 60 stays 60 on Up and 1 stays 1 on
    // Down. Return stores the value and first brings it into the range 1 to 60: an empty field
    // becomes 1 and 75 becomes 60.
    const Case cases[] = {{"60", Qt::Key_Up, "60", 0},
                          {"1", Qt::Key_Down, "1", 0},
                          {"7", Qt::Key_Up, "8", 0},
                          {"", Qt::Key_Return, "1", 1},
                          {"75", Qt::Key_Return, "60", 60},
                          {"12", Qt::Key_Return, "12", 12}};
    // The count field is enabled only while the chronometer sound is on, and a disabled field
    // would take no keys.
    settingsObject->setChronometrSoundEnabled(true);
    open();
    showSection(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + QKeySequence(c.key).toString().toStdString());
        // No case stores 5, so finding it afterwards proves that an arrow key reported nothing.
        settingsObject->setFrequency(5);
        screen().update();
        settle();
        auto* field = cell("frequency")->findChild<QLineEdit*>("numberField");
        field->setText(c.text);
        QTest::keyClick(field, c.key);
        EXPECT_EQ(field->text(), c.shown);
        settle();
        EXPECT_EQ(settingsObject->frequency(), c.storedSeconds ? c.storedSeconds : 5);
    }
}

TEST_F(SettingsWindowTest, TheChronometerCountsBorderIsGreyerWhileDisabledInEitherLook) {
    struct Case {
        bool enabled;
        Appearance::Mode mode;
        const char* border;
    };
    const Case cases[] = {{true, Appearance::Mode::Light, "settings_text_field_border_color"},
                          {false, Appearance::Mode::Light, "settings_text_field_disabled_border_color"},
                          {true, Appearance::Mode::Dark, "settings_text_field_border_color"},
                          {false, Appearance::Mode::Dark, "settings_text_field_disabled_border_color"}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.border) + (c.mode == Appearance::Mode::Dark ? " dark" : " light"));
        Appearance::instance().setMode(c.mode);
        // This switch decides whether the count field is enabled. The look and the switch are both
        // set before the section is shown again, so the image is taken of a row that reflects the
        // two.
        settingsObject->setChronometrSoundEnabled(c.enabled);
        showSection(2);
        auto* field = cell("frequency")->findChild<QLineEdit*>("numberField");
        // Confirms that the field is in the state the case describes, otherwise the colours below
        // would be judged against the wrong name.
        ASSERT_EQ(field->isEnabled(), c.enabled);
        const QImage image = field->grab().toImage();
        // Samples the middle of the topmost and bottommost pixel lines, well away from the
        // corners.
        EXPECT_EQ(image.pixelColor(image.width() / 2, 0), colorNamed(c.border, Qt::red));
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 1), colorNamed(c.border, Qt::red));
    }
}

TEST_F(SettingsWindowTest, AVolumeDragReportsOnceItPausesAndTheEndButtonsAtOnce) {
    settingsObject->setNotificationsVolume(0.5f);
    open();
    showSection(2);
    auto* slider = cell("notificationsVolume")->findChild<QSlider*>("slider");
    // The slider counts in thousandths of the volume, so 300 stands for 0.3. Two moves in quick
    // succession leave the stored 0.5 alone, and only after a pause does the last position arrive,
    // without the 0.1 in between.
    slider->setValue(100);
    slider->setValue(300);
    EXPECT_FLOAT_EQ(settingsObject->notificationsVolume(), 0.5f);
    EXPECT_TRUE(eventually([&] { return std::abs(settingsObject->notificationsVolume() - 0.3f) < 1e-6; }));

    settle();
    cell("notificationsVolume")->findChildren<QToolButton*>().front()->click();
    // There is no waiting here: the button has to have stored the lowest volume by the time click
    // returns.
    EXPECT_FLOAT_EQ(settingsObject->notificationsVolume(), 0.0f);
}

// The list rows draw their outer lines by cellType: the first row's top, the last row's bottom.
TEST_F(SettingsWindowTest, ListRowsDrawTheirOuterLinesInEitherLook) {
    open();
    for (const auto mode : {Appearance::Mode::Light, Appearance::Mode::Dark}) {
        SCOPED_TRACE(int(mode));
        Appearance::instance().setMode(mode);
        for (int section : {1, 3}) {
            showSection(section);
            const QColor border = colorNamed("settings_table_border_color", Qt::black);
            const QColor fill = colorNamed("settings_table_color", Qt::black);
            // The expected types come from the logic in row order and are paired one by one with
            // the row widgets below, which relies on both lists having the same order.
            std::vector<std::int64_t> types;
            for (const auto& row : screen().settingsLogic().rowsContainer().rows()) {
                const KTSettingsCellContent content = screen().settingsLogic().content(row);
                if (content.cellClass == "KTWorkTypeCellView" || content.cellClass == "KTBlockItemCellView")
                    types.push_back(content.cellType);
            }
            // This test adds no work type and no blocked item, yet each section has to have at
            // least one such row, or the loop below would check nothing.
            ASSERT_FALSE(types.empty());
            std::size_t at = 0;
            for (QWidget* row : screen().view()->findChild<QScrollArea*>()->widget()->findChildren<QWidget*>(
                     QString(), Qt::FindDirectChildrenOnly)) {
                if (row->objectName() != "KTWorkTypeCellView" && row->objectName() != "KTBlockItemCellView")
                    continue;
                // A widget too many stops the test here, before types is read past its end; one
                // too few is caught by the comparison after the loop.
                ASSERT_LT(at, types.size());
                const std::int64_t type = types[at++];
                const QImage image = row->grab().toImage();
                const int x = image.width() / 2;
                SCOPED_TRACE(type);
                EXPECT_EQ(image.pixelColor(10, image.height() / 2), border);
                // Only type 0 has the border colour on its top pixel line and only type 2 on its
                // bottom one. Otherwise the top shows the fill and the bottom the separator, so
                // there is a single line between two neighbouring rows.
                EXPECT_EQ(image.pixelColor(x, 0), type == 0 ? border : fill);
                EXPECT_EQ(image.pixelColor(x, image.height() - 1), type == 2 ? border : colorNamed("settings_table_separator_color", Qt::black));
            }
            EXPECT_EQ(at, types.size());
        }
    }
}

// The rows followed only a click on a tab: the arrow keys or the wheel over the tabs moved the
// chosen tab and left the rows of the one before under it.
TEST_F(SettingsWindowTest, EveryWayOfChoosingATabShowsItsRows) {
    const std::function<void(QTabBar&)> routes[] = {
        [](QTabBar& tabs) { QTest::keyClick(&tabs, Qt::Key_Right); },
        [](QTabBar& tabs) {
            // A delta of -120 is one notch of the wheel downwards, which moves the tab bar on by
            // one tab, just as the Right key does.
            const QPointF at = tabs.rect().center();
            QWheelEvent wheel(at, tabs.mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&tabs, &wheel);
        }};
    open();
    for (const auto& route : routes) {
        // Both routes start from tab 0, so each has to lead to tab 1. The assertion below also
        // shows that the tab bar follows a section chosen through the logic.
        showSection(0);
        auto* tabs = window->window()->findChild<QTabBar*>();
        ASSERT_EQ(tabs->currentIndex(), 0);
        route(*tabs);
        ASSERT_EQ(tabs->currentIndex(), 1);
        settle();
        EXPECT_EQ(screen().settingsLogic().section(), 1);
        // This row belongs to section 1, so finding it shows that the rows themselves changed and
        // not just the section number.
        EXPECT_NE(screen().cellForKey("pomodoroLenght"), nullptr);
    }
}

// A tab takes no focus when clicked: the rows went under a value still being typed, and its end of
// editing came from rows already silenced, so the value was lost.
TEST_F(SettingsWindowTest, AValueBeingTypedIsStoredWhenAnotherTabIsClicked) {
    settingsObject->setChronometrSoundEnabled(true);
    open();
    auto* tabs = window->window()->findChild<QTabBar*>();
    const auto typeThenClickTab = [&](int section, const std::string& key, const char* objectName) {
        showSection(section);
        auto* field = cell(key)->findChild<QLineEdit*>(objectName);
        // The name may belong to a plain field or to a combo box; in the second case the typing
        // goes into the box's own line edit.
        if (!field) field = cell(key)->findChild<KTComboBox*>(objectName)->lineEdit();
        field->setFocus();
        ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
        field->setText("12");
        // Clicks a tab other than the one shown, without Return or any change of focus beforehand:
        // from sections 1 and 2 that is tab 0.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(section == 0 ? 3 : 0).center());
        settle();
    };
    typeThenClickTab(1, "pomodoroLenght", "comboBox");
    EXPECT_EQ(settingsObject->valueForKey("pomodoroLenght").toInt64(), 12);
    typeThenClickTab(2, "frequency", "numberField");
    EXPECT_EQ(settingsObject->frequency(), 12);
}

// A recorded key without Ctrl, Alt or Super was grabbed on the whole desktop, so the letter could no
// longer be typed anywhere; the other recorder's shortcut made one of the two never fire.
TEST_F(SettingsWindowTest, TheShortcutRecordersTakeOnlyKeysThatCanBeGrabbedForTheWholeDesktop) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool taken;
    };
    // A letter or Space needs a modifier, and Shift alone is not enough, while F7 is accepted on
    // its own. Ctrl+Alt+K is refused only because the other recorder already holds it, as
    // Ctrl+Alt+P passes with the same modifiers.
    const Case cases[] = {{Qt::Key_P, Qt::NoModifier, false},
                          {Qt::Key_P, Qt::ShiftModifier, false},
                          {Qt::Key_Space, Qt::NoModifier, false},
                          {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, false}, // the stop shortcut
                          {Qt::Key_F7, Qt::NoModifier, true},
                          {Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, true},
                          {Qt::Key_P, Qt::MetaModifier, true}};
    UserDefaults& defaults = UserDefaults::standard();
    // Builds a shortcut in its stored form, a dictionary with Qt's key value and modifier bits as
    // integers, so that it can be compared directly with what the recorder writes.
    const auto shortcut = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        Value::Dictionary stored;
        stored["keyCode"] = Value(std::int64_t(key));
        stored["modifierFlags"] = Value(std::int64_t(modifiers.toInt()));
        return Value(std::move(stored));
    };
    defaults.setBoolForKey(true, "customShortcutEnabled");
    defaults.setObjectForKey(shortcut(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier), "stopShortcut");
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
        // Ctrl+Alt+S appears in no case, so finding it afterwards means that the refused key was
        // not stored.
        const Value before = shortcut(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        defaults.setObjectForKey(before, "startShortcut");
        screen().update();
        settle();
        auto* recorder = cell("shortcut")->findChild<QKeySequenceEdit*>("startShortcut");
        const QKeySequence shown = recorder->keySequence();
        bool finished = false;
        // QKeySequenceEdit waits a moment after the last key before it ends the recording, so the
        // signal is polled for and not expected straight after the key press.
        QObject::connect(recorder, &QKeySequenceEdit::editingFinished, [&finished] { finished = true; });
        const std::size_t alertsBefore = alerts.shown().size();
        QTest::keyClick(recorder, c.key, c.modifiers);
        ASSERT_TRUE(eventually([&] { return finished; }));
        const Value stored = defaults.objectForKey("startShortcut");
        if (c.taken) {
            EXPECT_EQ(stored, shortcut(c.key, c.modifiers));
            EXPECT_EQ(alerts.shown().size(), alertsBefore);
        } else {
            EXPECT_EQ(stored, before);
            EXPECT_EQ(recorder->keySequence(), shown);
            EXPECT_EQ(alerts.shown().size(), alertsBefore) << "posted, not inside the recorder's handling";
            // The refusal puts back the old shortcut at once, but its alert appears only after the
            // virtual clock has advanced, and then exactly once.
            settle();
            EXPECT_EQ(alerts.shown().size(), alertsBefore + 1);
        }
    }
    // The standard defaults outlive this test, so its keys are removed to keep them from reaching
    // the tests that follow.
    for (const char* key : {"startShortcut", "stopShortcut", "customShortcutEnabled"})
        defaults.removeObjectForKey(key);
}

TEST_F(SettingsWindowTest, TheAccountRowFollowsTheSessionNotification) {
    open();
    // Looks the button up on each call, because the notification rebuilds the account row and a
    // kept pointer would belong to the old one.
    const auto login = [&] { return cell("auth")->findChild<QPushButton*>("loginButton"); };
    EXPECT_EQ(login()->text(), "Login");
    EXPECT_NE(cell("auth")->findChild<QPushButton*>("signup"), nullptr);

    loggedIn = true;
    NotificationCenter::defaultCenter().post(ZKTreeItemNetworkStorage::kUserSessionStatusDidUpdateNotification);
    settle();
    // The tags have to appear as plain text, and the ampersand is doubled because a single one in
    // a Qt button's text marks a mnemonic and is not shown.
    EXPECT_EQ(login()->text(), "Logout <b>a&&b@example.com</b>");
    EXPECT_EQ(cell("auth")->findChild<QPushButton*>("signup"), nullptr);
    EXPECT_NE(cell("auth")->findChild<QPushButton*>("changepassword"), nullptr);
}

TEST(KTSettingsButtonRow, ReportsTheChosenItemsIndexAndSelectsWhatItIsGiven) {
    struct Delegate : KTSettingsButtonRowDelegate {
        void cellButtonDidPressed(KTSettingsButtonRow& row, std::size_t index) override {
            reports.emplace_back(row.identifier(), index);
        }
        std::vector<std::pair<std::string, std::size_t>> reports;
    } delegate;
    KTSettingsButtonRow row;
    row.setIdentifier("soundKey");
    row.setItemsArray({"None", "<b>Bell</b>", "Chimes"});
    EXPECT_EQ(row.itemsArray(), (std::vector<std::string>{"None", "<b>Bell</b>", "Chimes"}));
    row.setSelectedIndex(2);
    EXPECT_EQ(row.button()->currentText(), "Chimes");
    row.setSelectedIndex(7);
    // The row remembers the index it was given, 7, although its three items end at index 2; only
    // the button is left without a selection.
    EXPECT_EQ(row.selectedIndex(), 7u);
    EXPECT_EQ(row.button()->currentIndex(), -1) << "an index past the items selects none";

    row.setDelegate(&delegate);
    // QComboBox emits activated only when the user chooses an item, so emitting it by hand plays
    // the part of that choice without opening the list.
    emit row.button()->activated(1);
    EXPECT_EQ(delegate.reports, (std::vector<std::pair<std::string, std::size_t>>{{"soundKey", 1}}));
    row.setItemsArray({"One"});
    EXPECT_EQ(row.itemsArray(), std::vector<std::string>{"One"}) << "new items replace the old";
    EXPECT_EQ(delegate.reports.size(), 1u) << "only a choice reports";
}

// A long work type name ran under the row's edit and delete buttons, cut mid-letter.
TEST_F(SettingsWindowTest, ALongWorkTypeNameEndsInAnEllipsisWithTheWholeNameInItsToolTip) {
    // The twenty wide letters at the end make the name far longer than the row, so it has to be
    // shortened.
    const QString longName = QStringLiteral("Quarterly figures for the board, with every appendix and table ") +
                             QString(20, QLatin1Char('W'));
    open();
    showSection(1);
    KTWorkTypeSettingsWindowController* editor = addWorkType();
    ASSERT_NE(editor, nullptr);
    editor->workTypeNameTextField()->setText(longName);
    editor->savePressed();
    settle();
    // Checks the whole window and not just this label, so a name pushing some other text out of
    // its place is noticed as well.
    EXPECT_EQ(textsCutOff(*window->window()), std::vector<std::string>{});
    auto* name = window->window()->findChild<QLabel*>(QStringLiteral("workTypeName"));
    ASSERT_NE(name, nullptr);
    // U+2026 is the single ellipsis character, not three dots. The label's own text is the
    // shortened one, so the tool tip is where the row still gives the whole name.
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_EQ(name->toolTip(), longName);
}

} // namespace
