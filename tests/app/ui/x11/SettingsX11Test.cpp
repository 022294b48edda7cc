#include "app/ui/KTWorkTypeSettingsWindowController.h"
#include "controls/KTComboBox.h"
#include "platform/desktop/QtAlertPort.h"
#include "settings/KTWorkType.h"
#include "tests/app/ui/SettingsWindowFixture.h"
#include "tests/controls/x11/XInput.h"
#include "tests/controls/x11/XServer.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace {

using namespace XInput;

// The settings window and the work-type editor used with a real keyboard and mouse, at a
// person's pace; the logic's virtual time follows the clock.
class SettingsX11Test : public SettingsWindowFixture {
  protected:
    void SetUp() override {
        if (!haveXServer()) GTEST_SKIP() << "Xvfb is missing";
    }
    template <typename F> bool waitFor(F done, int milliseconds = 10000) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        while (!done()) {
            if (clock.elapsed() > milliseconds) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            const qint64 now = clock.elapsed();
            scheduler.advance(double(now - last) / 1000);
            last = now;
        }
        return true;
    }
    void pause(int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        waitFor([&] { return clock.elapsed() >= milliseconds; });
    }
    KTComboBox* box(const char* key) { return cell(key)->findChild<KTComboBox*>("comboBox"); }
    static bool listOpen() { return QApplication::activePopupWidget() != nullptr; }
    static bool showEditor(KTWorkTypeSettingsWindowController& editor, std::shared_ptr<KTWorkType> workType) {
        editor.setWorkType(std::move(workType));
        editor.show();
        editor.activateWindow();
        return QTest::qWaitForWindowActive(&editor);
    }
};

// The list opened 0.3 s after the box took the keyboard and took the digits typed after that for
// a search of its rows; closing it gave the box the keyboard back, which opened it again over Save.
TEST_F(SettingsX11Test, EveryWorkTypeBoxStoresWhatWasTypedWhateverThePause) {
    struct Case {
        const char* key;
        int pauseMs; // between the click and the first key
    };
    const Case cases[] = {{"pomodoroLenght", 100},
                          {"pomodoroLenght", 600},
                          {"restTime", 300},
                          {"restTime", 1000},
                          {"bigRestTime", 300},
                          {"bigRestTime", 600},
                          {"pomodorosInPeriodCount", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " after " + std::to_string(c.pauseMs) + " ms");
        const auto workType = ZKTreeItem::create<KTWorkType>();
        workType->setTitle("Deep work");
        KTWorkTypeSettingsWindowController editor;
        ASSERT_TRUE(showEditor(editor, workType));
        KTComboBox* box = editor.comboBoxForKey(c.key);
        click(centreOf(box));
        pause(c.pauseMs);
        // Typed before the list opened, the keys edit the text where the click put the cursor.
        if (c.pauseMs < 300) key("ctrl+a");
        typeSlowly(QStringLiteral("12"), 250);
        pause(1000);
        EXPECT_FALSE(listOpen()) << "typing closed the list for good";
        click(centreOf(editor.findChild<QPushButton*>("saveButton")));
        ASSERT_TRUE(waitFor([&] { return !editor.isVisible(); }));
        const std::uint64_t stored =
            std::string(c.key) == "pomodoroLenght" ? workType->workIntervalDuration()
            : std::string(c.key) == "restTime"     ? workType->shortBreakIntervalDuration()
            : std::string(c.key) == "bigRestTime"  ? workType->longBreakIntervalDuration()
                                                   : workType->longBreakAfterIntervals();
        EXPECT_EQ(stored, 12u);
    }
}

// A click put the cursor inside "25 minutes": digits typed before the list opened (0.3 s) went in
// at the cursor, making "25 mi40nutes" (300), while the same digits typed a moment later replaced
// the value. Escape closing the list keeps the box's text selected for the digits that follow.
// A key typed as the list opened (0.3 s) closed it before the list's keyboard grab was read; the
// activation that grab brought then went to the hidden list, which ended the editing: "3" was
// stored, the rows were made again and the second "3" went nowhere.
TEST_F(SettingsX11Test, DigitsTypedAfterAClickReplaceTheValueWhateverThePause) {
    struct Case {
        int pauseMs; // between the click and the first key
        bool escapeFirst;
    };
    const Case cases[] = {{100, false}, {250, false}, {300, false}, {350, false}, {700, false}, {700, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pauseMs) + " ms" + (c.escapeFirst ? ", Escape first" : ""));
        const auto workType = ZKTreeItem::create<KTWorkType>();
        workType->setTitle("Deep work");
        KTWorkTypeSettingsWindowController editor;
        ASSERT_TRUE(showEditor(editor, workType));
        KTComboBox* box = editor.comboBoxForKey("pomodoroLenght");
        click(centreOf(box->lineEdit()));
        pause(c.pauseMs);
        if (c.escapeFirst) {
            ASSERT_TRUE(waitFor(listOpen));
            key("Escape");
            ASSERT_TRUE(waitFor([] { return !listOpen(); }));
            pause(400);
        }
        typeSlowly(QStringLiteral("40"), 300);
        pause(500);
        click(centreOf(editor.findChild<QPushButton*>("saveButton")));
        ASSERT_TRUE(waitFor([&] { return !editor.isVisible(); }));
        EXPECT_EQ(workType->workIntervalDuration(), 40u);
    }
    for (const int pauseMs : {100, 300, 700}) {
        SCOPED_TRACE(std::to_string(pauseMs) + " ms in the settings window");
        settingsObject->setPomodoroLenght(25);
        open();
        showSection(1);
        click(centreOf(box("pomodoroLenght")->lineEdit()));
        pause(pauseMs);
        typeSlowly(QStringLiteral("33"), 300);
        key("Return");
        EXPECT_TRUE(waitFor([&] { return settingsObject->valueForKey("pomodoroLenght").toInt64() == 33; }))
            << settingsObject->valueForKey("pomodoroLenght").toInt64();
        window.reset();
    }
}

TEST_F(SettingsX11Test, AClosedListStaysClosedWhileTheBoxKeepsTheKeyboard) {
    const auto workType = ZKTreeItem::create<KTWorkType>();
    KTWorkTypeSettingsWindowController editor;
    editor.setWorkType(workType);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    KTComboBox* box = editor.comboBoxForKey("pomodoroLenght");
    click(centreOf(box));
    ASSERT_TRUE(waitFor(listOpen)) << "the list opens once the box has the keyboard";
    pause(300);
    key("Escape");
    ASSERT_TRUE(waitFor([] { return !listOpen(); }));
    pause(1200);
    EXPECT_FALSE(listOpen());
    EXPECT_TRUE(box->hasFocus());
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(SettingsX11Test, ADurationTypedAfterAPauseIsStoredOnReturn) {
    open();
    showSection(1);
    click(centreOf(box("pomodoroLenght")));
    pause(600);
    typeSlowly(QStringLiteral("33"), 300);
    key("Return");
    EXPECT_TRUE(waitFor([&] { return settingsObject->valueForKey("pomodoroLenght").toInt64() == 33; }))
        << settingsObject->valueForKey("pomodoroLenght").toInt64();
}

// Escape, then Tab, a second after digits typed in a box: leaving the box stored them and made the
// rows again, and the box the Tab was going to went with the old rows, so the keyboard ended on
// the section tabs. A Return before the Tab, a typed tick count and a ticked box lost their place
// in the same way.
TEST_F(SettingsX11Test, TheKeyboardKeepsItsPlaceInTheRowsAStoredEditMakesAgain) {
    struct Place {
        const char* key;
        const char* widget; // its object name in that row
    };
    struct Case {
        const char* name;
        int section;
        Place from;
        const char* typed; // X key names: after a click and a pause, 300 ms apart
        const char* then;  // a second apart
        Place to;
        const char* typedThere;
        std::vector<std::pair<const char*, std::int64_t>> stored;
    };
    const std::vector<Case> cases = {
        {"Escape, Tab",
         1,
         {"pomodoroLenght", "comboBox"},
         "3 3",
         "Escape Tab",
         {"restTime", "comboBox"},
         "6 Return",
         {{"pomodoroLenght", 33}, {"restTime", 6}}},
        {"Return, Tab",
         1,
         {"bigRestTime", "comboBox"},
         "2 0",
         "Return Tab",
         {"pomodorosInPeriodCount", "comboBox"},
         "6 Return",
         {{"bigRestTime", 20}, {"pomodorosInPeriodCount", 6}}},
        {"tick count, Tab",
         2,
         {"frequency", "numberField"},
         "ctrl+a 9",
         "Tab",
         {"frequency", "popUpBtn"},
         "",
         {{"frequency", 9}}},
        {"Escape, Shift+Tab",
         1,
         {"restTime", "comboBox"},
         "8",
         "Escape shift+Tab",
         {"pomodoroLenght", "comboBox"},
         "4 4 Return",
         {{"restTime", 8}, {"pomodoroLenght", 44}}},
        {"check box, Tab",
         0,
         {"isAutorepeatEnabled", "checkBox"},
         "",
         "Tab",
         {"isDefaultTaskVisible", "checkBox"},
         "space",
         {{"isAutorepeatEnabled", 1}, {"isDefaultTaskVisible", 1}}},
    };
    const auto keys = [this](const char* names, int pauseBefore, int pauseAfter) {
        for (const QString& name : QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            pause(pauseBefore);
            key(name.toLatin1().constData());
            pause(pauseAfter);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settingsObject->setIsAutorepeatEnabled(false);
        settingsObject->setIsDefaultTaskVisible(false);
        settingsObject->setChronometrSoundEnabled(true);
        settingsObject->setFrequency(1);
        open();
        showSection(c.section);
        const auto widget = [this](const Place& place) {
            QWidget* row = screen().cellForKey(place.key);
            return row ? row->findChild<QWidget*>(place.widget) : nullptr;
        };
        click(centreOf(widget(c.from)));
        pause(600);
        keys(c.typed, 0, 300);
        keys(c.then, 1000, 0);
        EXPECT_TRUE(waitFor([&] {
            QWidget* to = widget(c.to);
            return to && QApplication::focusWidget() == to;
        })) << "the keyboard is at "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
        pause(600);
        keys(c.typedThere, 0, 300);
        for (const auto& [storedKey, value] : c.stored)
            EXPECT_TRUE(waitFor([&] { return settingsObject->valueForKey(storedKey).toInt64() == value; }))
                << storedKey << " is " << settingsObject->valueForKey(storedKey).toInt64();
        window.reset();
    }
}

// A click into another box ended the edit typed in the first; the rows, made again once the button
// was up, gave that box the keyboard back as to a window coming back: its list stayed shut and the
// digits typed next went in beside its value (5 and a typed 7 stored 57).
TEST_F(SettingsX11Test, AClickIntoAnotherBoxMidEditLetsItsDigitsReplaceItsValue) {
    settingsObject->setRestTime(5);
    open();
    showSection(1);
    click(centreOf(box("pomodoroLenght")->lineEdit()));
    pause(600);
    typeSlowly(QStringLiteral("33"), 300);
    pause(1000);
    click(centreOf(box("restTime")->lineEdit()));
    EXPECT_TRUE(waitFor([&] { return listOpen() && box("restTime")->isPopUpOpen(); }))
        << "the clicked box's list did not open";
    pause(400);
    typeSlowly(QStringLiteral("7"), 300);
    key("Return");
    EXPECT_TRUE(waitFor([&] { return settingsObject->valueForKey("restTime").toInt64() == 7; }))
        << "restTime is " << settingsObject->valueForKey("restTime").toInt64();
    EXPECT_EQ(settingsObject->valueForKey("pomodoroLenght").toInt64(), 33);
}

// While the timer runs, a new "Long break after" asks first; the next box's list opened over
// that question.
TEST_F(SettingsX11Test, TheQuestionOfANewCountIsNotCoveredByTheNextList) {
    QtAlertPort realAlerts;
    AlertPort::setShared(&realAlerts);
    interval = "work";
    open();
    showSection(1);
    click(centreOf(box("pomodorosInPeriodCount")));
    pause(600);
    typeSlowly(QStringLiteral("6"), 300);
    click(centreOf(box("pomodoroLenght")));
    ASSERT_TRUE(waitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
    pause(1000);
    EXPECT_FALSE(listOpen());
    EXPECT_FALSE(box("pomodoroLenght")->isPopUpOpen());
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    question->reject();
    waitFor([] { return !QApplication::activeModalWidget(); });
    AlertPort::setShared(&alerts);
}

// "Long break after" typed and ended with Return while an interval ran asked twice: the edit ended
// on Return and again as the question took the keyboard. Cancel on the top question restored the
// old count, and "Skip interval" on the one under it skipped the interval and stored the new count.
// The edit ends the same way with Tab or a click into another box. "Skip interval" chosen once the
// interval asked about had ended skipped the next one, by any way of choosing it.
TEST_F(SettingsX11Test, ANewCountTypedWhileTheTimerRunsIsAskedAboutOnce) {
    struct Case {
        const char* end;    // the X key that ends the edit, or "click" into the next box
        const char* answer; // the X key that answers the question, or "click" on "Skip interval"
        bool intervalEnds;  // before the answer
        std::int64_t stored;
        int skips;
    };
    const Case cases[] = {{"Return", "Escape", false, 4, 0}, {"Return", "Return", false, 6, 1},
                          {"Tab", "Escape", false, 4, 0},    {"Tab", "Return", false, 6, 1},
                          {"click", "Escape", false, 4, 0},  {"click", "Return", false, 6, 1},
                          {"Return", "Return", true, 6, 0},  {"Return", "space", true, 6, 0},
                          {"Return", "click", true, 6, 0}};
    QtAlertPort realAlerts;
    AlertPort::setShared(&realAlerts);
    const auto question = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    const auto questionsShown = [] {
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) ++shown;
        return shown;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.end) + ", then " + c.answer + (c.intervalEnds ? " after the end" : ""));
        settingsObject->setPomodorosInPeriodCount(4);
        interval = "work";
        skips = 0;
        open();
        showSection(1);
        click(centreOf(box("pomodorosInPeriodCount")->lineEdit()));
        pause(600);
        typeSlowly(QStringLiteral("6"), 300);
        if (std::string(c.end) == "click")
            click(centreOf(box("pomodoroLenght")));
        else
            key(c.end);
        ASSERT_TRUE(waitFor(question));
        pause(1000);
        EXPECT_EQ(questionsShown(), 1);
        if (c.intervalEnds) interval = "break";
        if (std::string(c.answer) == "click") {
            const auto buttons = question()->buttons();
            const auto skip = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* button) {
                return button->text() == QStringLiteral("Skip interval");
            });
            ASSERT_NE(skip, buttons.end());
            click(centreOf(*skip));
        } else
            key(c.answer);
        EXPECT_TRUE(waitFor([&] { return questionsShown() == 0; }));
        pause(1000);
        EXPECT_EQ(questionsShown(), 0) << "asked again";
        EXPECT_EQ(settingsObject->valueForKey("pomodorosInPeriodCount").toInt64(), c.stored);
        EXPECT_EQ(skips, c.skips);
        while (QMessageBox* more = question())
            more->reject();
        window.reset();
    }
    AlertPort::setShared(&alerts);
}

// A box that only lists (the two sounds, Appearance) opens its list 0.3 s after Tab brings it the
// keyboard; the open list then took Tab and Shift+Tab for itself, so the keyboard stayed in the box.
TEST_F(SettingsX11Test, TabAndShiftTabLeaveABoxThatOnlyListsWhileItsListIsOpen) {
    struct Case {
        int section;
        const char* key;
    };
    const Case cases[] = {
        {0, "appAppearance"}, {2, "soundPomodoroFinishedIndex"}, {2, "soundRestFinishedIndex"}};
    for (const Case& c : cases) {
        for (const char* move : {"Tab", "shift+Tab"}) {
            SCOPED_TRACE(std::string(c.key) + ", " + move);
            open();
            showSection(c.section);
            KTComboBox* listing = box(c.key);
            ASSERT_FALSE(listing->isEditable());
            listing->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitFor([&] { return listing->isPopUpOpen() && listOpen(); }));
            pause(300);
            key(move);
            EXPECT_TRUE(waitFor([&] {
                QWidget* focus = QApplication::focusWidget();
                return !listing->isPopUpOpen() && focus && focus != listing &&
                       focus->window() == window->window();
            })) << "the keyboard is at "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                : "nothing");
            window.reset();
        }
    }
}

// The press on "+" took the keyboard from the website being typed, which stored it and made the
// rows again: the "+" pressed was gone before its click, and the next website went nowhere.
TEST_F(SettingsX11Test, PlusWhileAWebsiteIsTypedStoresItAndStartsTheNext) {
    open();
    showSection(3);
    const auto plus = [&] { return cell("addWebsiteToBlock")->findChild<QToolButton*>("addButton"); };
    const auto typingField = [&]() -> QLineEdit* {
        QWidget* editing = screen().editingCellView();
        auto* field = editing ? editing->findChild<QLineEdit*>("websiteField") : nullptr;
        return field && field->hasFocus() ? field : nullptr;
    };
    click(centreOf(plus()));
    ASSERT_TRUE(waitFor(typingField));
    typeSlowly(QStringLiteral("one.site"), 60);
    click(centreOf(plus()));
    ASSERT_TRUE(waitFor([&] { return typingField() && typingField()->text().isEmpty(); }));
    typeSlowly(QStringLiteral("two.site"), 60);
    key("Return");
    EXPECT_TRUE(waitFor([&] {
        return blockerObject.websites() == std::vector<std::string>{"one.site", "two.site"};
    }));
    EXPECT_EQ(blockerObject.websites(), (std::vector<std::string>{"one.site", "two.site"}));
}

// A key typed as the list opened closed it before the list's keyboard grab was read. The box's
// window then took the activation back from the hidden list, also from a window that had taken
// the keyboard meanwhile.
TEST_F(SettingsX11Test, AWindowTakingTheKeyboardAsTheListClosesKeepsIt) {
    open();
    showSection(1);
    QWidget other;
    other.resize(200, 80);
    other.move(window->window()->frameGeometry().right() + 40, 40);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    window->window()->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window->window(); }));
    KTComboBox* durations = box("pomodoroLenght");
    click(centreOf(durations->lineEdit()));
    ASSERT_TRUE(waitFor([&] { return durations->hasFocus(); }));
    // Opened and closed at once, as by a key typed when it opens, before its events are read.
    durations->showPopup();
    durations->hidePopup();
    other.activateWindow();
    pause(1500);
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

// With the list open, Tab went to the list, which ignored it: at a person's pace the keyboard
// stayed in the first box the list opened in.
TEST_F(SettingsX11Test, TabMovesThroughTheBoxesWhileTheirListsAreOpen) {
    const auto workType = ZKTreeItem::create<KTWorkType>();
    workType->setTitle("Deep work");
    KTWorkTypeSettingsWindowController editor;
    ASSERT_TRUE(showEditor(editor, workType));
    const char* order[] = {"pomodoroLenght", "restTime", "bigRestTime", "pomodorosInPeriodCount"};
    for (const char* k : order) {
        SCOPED_TRACE(k);
        key("Tab");
        ASSERT_TRUE(waitFor([&] { return editor.comboBoxForKey(k)->hasFocus(); }));
        ASSERT_TRUE(waitFor(listOpen));
        pause(300);
    }
    key("shift+Tab");
    EXPECT_TRUE(waitFor([&] { return editor.comboBoxForKey("bigRestTime")->hasFocus(); }));
    ASSERT_TRUE(waitFor(listOpen));
    typeSlowly(QStringLiteral("20"), 300);
    key("Tab");
    EXPECT_TRUE(waitFor([&] { return editor.comboBoxForKey("pomodorosInPeriodCount")->hasFocus(); }));
    // Its list covers Save.
    ASSERT_TRUE(waitFor(listOpen));
    key("Escape");
    ASSERT_TRUE(waitFor([] { return !listOpen(); }));
    pause(300);
    click(centreOf(editor.findChild<QPushButton*>("saveButton")));
    ASSERT_TRUE(waitFor([&] { return !editor.isVisible(); }));
    EXPECT_EQ(workType->workIntervalDuration(), 25u);
    EXPECT_EQ(workType->longBreakIntervalDuration(), 20u);
    EXPECT_EQ(workType->longBreakAfterIntervals(), 4u);
}

// The list opened on a row marked earlier, so Return, meant to keep what the box showed, picked
// that row: 33 minutes became 10.
TEST_F(SettingsX11Test, ReturnInTheOpenListKeepsTheValueShown) {
    for (const int minutes : {33, 25}) {
        SCOPED_TRACE(minutes);
        settingsObject->setPomodoroLenght(minutes);
        open();
        showSection(1);
        click(centreOf(box("pomodoroLenght")->lineEdit()));
        ASSERT_TRUE(waitFor(listOpen));
        pause(400);
        key("Return");
        EXPECT_TRUE(waitFor([] { return !listOpen(); }));
        pause(600);
        EXPECT_EQ(settingsObject->valueForKey("pomodoroLenght").toInt64(), minutes);
        EXPECT_EQ(box("pomodoroLenght")->currentText().toStdString(), std::to_string(minutes) + " minutes");
        window.reset();
    }
}

// The editor deleted while a box was being typed in (its settings window going with it) ended
// that editing from its destructor, after its own members were gone.
TEST_F(SettingsX11Test, TheEditorDeletedWhileABoxIsTypedInEndsNoEditing) {
    const auto workType = ZKTreeItem::create<KTWorkType>();
    workType->setTitle("Deep work");
    auto editor = std::make_unique<KTWorkTypeSettingsWindowController>();
    ASSERT_TRUE(showEditor(*editor, workType));
    KTComboBox* box = editor->comboBoxForKey("restTime");
    click(centreOf(box->lineEdit()));
    ASSERT_TRUE(waitFor([&] { return box->hasFocus(); }));
    typeSlowly(QStringLiteral("7"), 300);
    editor.reset();
    EXPECT_EQ(workType->shortBreakIntervalDuration(), 5u);
}

} // namespace
