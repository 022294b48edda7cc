/*
 * Drives the tag entry's logic without widgets. The fixture is both view and delegate, so one log
 * shows the order of calls across the two. Text, commands and clicks go into the logic directly,
 * and delayed work runs only when a test moves the fake scheduler. Comparing the whole log makes
 * an extra or misplaced call fail as well as a missing one.
 */
#include "screens/logic/details/HVTagsControlDelegate.h"
#include "screens/logic/details/HVTagsControlLogic.h"
#include "tests/support/FakeScheduler.h"

#include <gtest/gtest.h>

namespace {

// The control's logic with the fixture as its widgets and delegate; both record what they are told.
class TagsControlLogicTest : public ::testing::Test,
                             public HVTagsControlLogic::View,
                             public HVTagsControlDelegate {
  protected:
    TagsControlLogicTest() {
        logic.setDelegate(this);
        logic.setTagsToAdd({"home", "work", "gym"});
    }

    void showTagsList() override { log.push_back("show"); }
    void hideTagsList() override { log.push_back("hide"); }
    // Left out of the log, so the expected logs say nothing about reloads.
    void reloadTagsList() override {}
    std::string entryText() const override { return text; }
    void clearEntry() override { text.clear(); }
    // Calls straight back into the logic, which therefore has to cope with the end of editing
    // arriving inside its own call.
    void endEditing() override { logic.entryDidEndEditing(); }
    bool isEditing() const override { return true; }
    void moveNextResponder() override { log.push_back("next"); }

    void tagsControlDidChangeTag(const std::string& typed) override { log.push_back("text " + typed); }
    void tagsControlAddTag(const std::string& name) override { log.push_back("add " + name); }
    void tagsControlRemoveTag(const std::string& name) override { log.push_back("remove " + name); }

    // Appends to the text before telling the logic, which reads it back through `entryText`.
    void type(const std::string& typed) {
        text += typed;
        logic.entryTextDidChange();
    }

    // The scheduler, text and log are declared before the logic, so they outlive it.
    FakeScheduler scheduler;
    std::string text;
    std::vector<std::string> log;
    HVTagsControlLogic logic{*this};
};

using Command = HVTagsControlLogic::Command;
using Log = std::vector<std::string>;

TEST_F(TagsControlLogicTest, TypingIsReportedOnceItPauses) {
    type("a");
    scheduler.advance(0.2);
    // The second key restarts the wait: 0.39 s after it, 0.59 s after the first, nothing is
    // reported yet. The next 0.01 s completes 0.4 s from the last key, and one report carries
    // "ab".
    type("b");
    scheduler.advance(0.39);
    EXPECT_EQ(log, (Log{"show"}));
    scheduler.advance(0.01);
    EXPECT_EQ(log, (Log{"show", "text ab"}));
}

TEST_F(TagsControlLogicTest, ArrowsMoveTheHighlightWithinTheRowsAndReturnAddsIt) {
    logic.entryDidBecomeFirstResponder();
    logic.doCommand(Command::MoveUp);
    EXPECT_EQ(logic.selectedRow(), 0u);
    logic.doCommand(Command::MoveDown);
    logic.doCommand(Command::MoveDown);
    logic.doCommand(Command::MoveDown);
    EXPECT_EQ(logic.selectedRow(), 2u); // Down at the last row stays there
    // Up goes from row 2 to row 1, which is "work" in the offer.
    logic.doCommand(Command::MoveUp);
    EXPECT_TRUE(logic.doCommand(Command::InsertNewline));
    // The empty "text " comes from the entry being cleared after the tag was added; the list then
    // opens again with no row highlighted.
    EXPECT_EQ(log, (Log{"show", "hide", "add work", "text ", "show"}));
    EXPECT_TRUE(logic.isListShown());
    EXPECT_EQ(logic.selectedRow(), std::nullopt);
}

TEST_F(TagsControlLogicTest, AClickAddsItsRowLaterWhileArrowsAloneAddNothing) {
    logic.entryDidBecomeFirstResponder();
    logic.doCommand(Command::MoveDown);
    scheduler.advance(1);
    EXPECT_EQ(log, (Log{"show"}));
    text = "gy";
    // Row 2 is "gym" at the time of the click. The new offer has a single row, so looking the row
    // up only when the click applies would find no "gym". The half-typed "gy" is dropped, not
    // added.
    logic.listRowClicked(2);
    logic.setTagsToAdd({"other"}); // the offer changes before the click applies
    scheduler.advance(0.1);
    EXPECT_EQ(log, (Log{"show", "text ", "add gym", "hide"}));
    EXPECT_EQ(text, "");
}

TEST_F(TagsControlLogicTest, EscapeAddsTheTypedTextAndEndsEditing) {
    type("work");
    EXPECT_TRUE(logic.doCommand(Command::Cancel));
    EXPECT_EQ(log, (Log{"show", "hide", "add work", "text "}));
    log.clear();
    // The entry is empty and the list closed by now, so a second Escape has nothing to report.
    logic.doCommand(Command::Cancel);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(logic.doCommand(Command::InsertBacktab));
}

TEST_F(TagsControlLogicTest, ALateRefreshLeavesAListThatReopens) {
    type("w");
    logic.clickOutside(); // adds "w", closes the list
    scheduler.advance(1);
    EXPECT_FALSE(logic.isListShown());
    logic.entryDidBecomeFirstResponder();
    EXPECT_TRUE(logic.isListShown());
    // One showing comes from typing and one from the focus; the second of virtual time between
    // them adds none.
    EXPECT_EQ(std::count(log.begin(), log.end(), "show"), 2);
}

TEST_F(TagsControlLogicTest, TabClosesTheListAndMovesOnNextTurn) {
    logic.entryDidBecomeFirstResponder();
    EXPECT_FALSE(logic.doCommand(Command::InsertTab));
    EXPECT_EQ(log, (Log{"show", "hide"}));
    // The list hides within the command, but the focus moves only when the scheduler runs its
    // pending work.
    scheduler.runPending();
    EXPECT_EQ(log.back(), "next");
}

TEST_F(TagsControlLogicTest, NothingRunsOnceTheControlIsGone) {
    // Held by pointer so that it can be destroyed with a click and a text report still waiting.
    // The log is cleared after that, leaving only what the scheduler might still run.
    auto doomed = std::make_unique<HVTagsControlLogic>(*this);
    doomed->setDelegate(this);
    doomed->setTagsToAdd({"home"});
    doomed->entryDidBecomeFirstResponder();
    doomed->listRowClicked(0);
    doomed->entryTextDidChange();
    doomed.reset();
    log.clear();
    scheduler.advance(1);
    EXPECT_TRUE(log.empty());
}

} // namespace
