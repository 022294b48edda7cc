/*
 * Checks the model behind the task details screen: which rows it offers, how values are read and
 * written by key, and how interval counts, work types and tags are edited. The fixture plays the
 * model's delegate and its work type editor, logging notices in order and holding the editor's
 * callback until a test calls it. Questions to the user go through the fixture's alerts, so a test
 * can change the data between a question and its answer. Several tests compare the whole notice
 * log, so an extra or missing notice fails them.
 */
#include "screens/logic/details/HVDatailConfigurator.h"
#include "screens/logic/details/HVDatailModel.h"
#include "screens/logic/details/HVDatailModelDelegate.h"
#include "screens/logic/details/HVDatailRowKeys.h"
#include "screens/logic/details/KTIntervalCount.h"
#include "tasks/KTWorkTypeEditorPort.h"
#include "settings/KTWorkTypesManager.h"
#include "tests/screens/logic/details/DetailsFixture.h"

#include <algorithm>

namespace {

// The model over the fixture's task; the fixture is its delegate and records each notice.
class DatailModelTest : public DetailsFixture, public HVDatailModelDelegate, public KTWorkTypeEditorPort {
  protected:
    // Setting the first task sends no notice even though the delegate is already attached, so each
    // test starts with an empty log.
    DatailModelTest() {
        model.setDelegate(this);
        model.setTask(task);
    }
    // Members are destroyed in reverse order, so the notice log goes before the model. Detaching
    // here keeps a late notice from reaching a destroyed vector.
    ~DatailModelTest() override { model.setDelegate(nullptr); }

    void datailModelDidUpdate() override { notices.push_back("update"); }
    void willUpdateParamentWithType(const std::string& key) override { notices.push_back("will " + key); }
    void didUpdateParameterWithType(const std::string& key) override { notices.push_back("did " + key); }
    // Keeps the callback instead of calling it, which leaves the editor "open" until a test runs
    // finishEditing with true for saved or false for cancelled.
    void openWorkType(const std::shared_ptr<KTWorkType>& workType,
                      std::function<void(bool)> finished) override {
        edited = workType;
        finishEditing = std::move(finished);
    }

    // The row keys, short: "Title Notes ...".
    std::string rows() {
        // A new configurator for each call, so the rows reflect the model as it is now. The row
        // with the date itself has no title and appears as "(date)".
        HVDatailConfigurator configurator;
        configurator.configurateStruct(model);
        std::string text;
        for (const auto& row : configurator.rowsOrderArray())
            text += (text.empty() ? "" : " ") + (row.title.empty() ? std::string("(date)") : row.title);
        return text;
    }
    // Sets the count as a count field reads its text.
    void typeCount(const std::string& text) {
        // Text without a usable digit becomes an empty Value, which the model has to ignore and
        // not treat as zero.
        const auto count = KTIntervalCount::fromText(text);
        model.updateParameterWithType(kCompletedIntervals, count ? Value(*count) : Value());
    }
    void threeRecordedHoursAgo() {
        record("2024-05-06 08:00:00");
        record("2024-05-06 09:00:00");
        record("2024-05-06 10:00:00");
    }

    HVDatailModel model;
    std::vector<std::string> notices;
    std::shared_ptr<KTWorkType> edited;
    std::function<void(bool)> finishEditing;
};

TEST_F(DatailModelTest, RowsFollowTheTaskKindAndItsDueDate) {
    EXPECT_EQ(rows(), "Title Notes Work type Due Date Tags Estimated intervals Completed intervals");
    model.updateParameterWithType(kCheckDueDateKey, Value(true));
    EXPECT_EQ(rows(), "Title Notes Work type Due Date (date) Tags Estimated intervals Completed intervals");
    model.updateParameterWithType(kCheckDueDateKey, Value(false));
    EXPECT_EQ(rows(), "Title Notes Work type Due Date Tags Estimated intervals Completed intervals");
    // Switching the due date changes the set of rows, so it is announced as a general update and
    // not as a "did" for one key.
    EXPECT_EQ(notices, (std::vector<std::string>{"update", "update"}));

    // The default task has neither a due date nor an estimate. Having no task at all still gives
    // the full set of rows.
    model.setTask(list->tasksContainer()->defaultTask());
    EXPECT_EQ(rows(), "Title Notes Work type Tags Completed intervals");
    model.setTask(nullptr);
    EXPECT_EQ(rows(), "Title Notes Work type Due Date Tags Estimated intervals Completed intervals");
}

TEST_F(DatailModelTest, ValuesWithAndWithoutATask) {
    task->setNote("n");
    task->addTag("home");
    EXPECT_EQ(model.valueOfParametrWithType(kTitleRowKey), Value("A"));
    EXPECT_EQ(model.valueOfParametrWithType(kNoteRowKey), Value("n"));
    // With a task, an unset estimate of -1 is shown as 0. Without one, -1 is passed on, as checked
    // below.
    EXPECT_EQ(model.valueOfParametrWithType(kExpectedIntervals), Value(0)); // stored -1
    EXPECT_EQ(model.valueOfParametrWithType(kCompletedIntervals), Value(0));
    EXPECT_EQ(model.valueOfParametrWithType(kCheckDueDateKey), Value(0));
    // The tags value is a pair of lists: the task's own tags, then the other known tags. "home" is
    // in the first while the task has it and moves to the second once there is no task.
    EXPECT_EQ(model.valueOfParametrWithType(kTagsControll).array().at(0).array().at(0), Value("home"));
    EXPECT_TRUE(model.valueOfParametrWithType(kTagsControll).array().at(1).array().empty()); // its own tag

    model.setTask(nullptr);
    EXPECT_EQ(model.valueOfParametrWithType(kTitleRowKey), Value(""));
    EXPECT_EQ(model.valueOfParametrWithType(kExpectedIntervals), Value(-1));
    EXPECT_EQ(model.valueOfParametrWithType(kCompletedIntervals), Value(-1));
    EXPECT_TRUE(model.valueOfParametrWithType(kWorkTypeKey).isNone());
    EXPECT_EQ(model.valueOfParametrWithType(kTagsControll).array().at(1).array().at(0), Value("home"));
}

TEST_F(DatailModelTest, WritesByKey) {
    // Writing the title it already has changes nothing and must send no notice.
    model.updateParameterWithType(kTitleRowKey, Value("A"));
    EXPECT_TRUE(notices.empty());
    model.updateParameterWithType(kTitleRowKey, Value(""));
    EXPECT_EQ(task->title(), "New Task");
    model.updateParameterWithType(kNoteRowKey, Value("line"));
    EXPECT_EQ(task->note(), "line");
    EXPECT_EQ(model.updateParameterWithType(kExpectedIntervals, Value(4)), Value(4));
    EXPECT_EQ(notices,
              (std::vector<std::string>{"did kTitleRowKey", "did kNoteRowKey", "did kExpectedIntervals"}));

    model.setTask(nullptr);
    // Without a task a write returns none, and the task shown before must stay untouched.
    EXPECT_TRUE(model.updateParameterWithType(kTitleRowKey, Value("B")).isNone());
    EXPECT_EQ(task->title(), "New Task");
}

TEST_F(DatailModelTest, ANewWorkTypeIsKeptOnlyWhenSaved) {
    auto& manager = *settings->workTypesManager();
    model.createWorkType(manager, *this);
    ASSERT_TRUE(edited);
    // The new type is in the manager while the editor is still open, so cancelling has to take it
    // out again.
    EXPECT_EQ(manager.totalChildsCount(), 1u);
    finishEditing(false);
    EXPECT_EQ(manager.totalChildsCount(), 0u);
    EXPECT_EQ(task->workTypeID(), "");

    model.createWorkType(manager, *this);
    auto other = countedTask("B");
    list->tasksContainer()->addChild(other, 0);
    model.setTask(other); // the selection moved while the editor was open
    finishEditing(true);
    // The callback belongs to the task that was shown when the editor opened, not to the one
    // selected when it closes.
    EXPECT_EQ(task->workTypeID(), edited->ID());
    EXPECT_EQ(other->workTypeID(), "");
}

TEST_F(DatailModelTest, RaisingTheCountAddsOneBatchEndingNow) {
    threeRecordedHoursAgo();
    const double now = scheduler.now();
    typeCount("5");
    const auto made = spans();
    ASSERT_EQ(made.size(), 5u);
    EXPECT_DOUBLE_EQ(made[4].second, now);
    // Going from 3 to 5 adds two intervals laid out backwards from now: the last ends now, and the
    // one before ends 0.1 seconds before the last begins. The tolerance absorbs rounding in large
    // time values.
    EXPECT_NEAR(made[3].second, made[4].first - 0.1, 1e-6);
    EXPECT_EQ(notices.back(), "did kCompletedIntervals");
    EXPECT_EQ(alerts.shown().size(), 0u);
}

TEST_F(DatailModelTest, CountTextsReadTheirAsciiDigitsAndSaturate) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> count;
    };
    // Trailing letters are dropped, and counts stop at 9999, even for a number too long for 64
    // bits. The last text has no ASCII digit, so it gives no count.
    const Case cases[] = {
        {"12a", 12},        {"100000", 9999},      {"1234567890123456789012345678901234567890", 9999},
        {"", std::nullopt}, {"abc", std::nullopt}, {"\xd9\xa3", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KTIntervalCount::fromText(c.text), c.count);
    }
    typeCount("12a");
    EXPECT_EQ(task->pomodoroesCount(), 12u);
    notices.clear();
    typeCount("");
    EXPECT_EQ(task->pomodoroesCount(), 12u);
    EXPECT_TRUE(notices.empty());
}

TEST_F(DatailModelTest, LoweringTheCountAsksAndDeletesTheNewest) {
    threeRecordedHoursAgo();
    record("2024-05-06 11:00:00");
    record("2024-05-06 11:30:00");
    // Going from 5 to 3 deletes nothing yet; it asks first, and the message has to name the 2
    // intervals at stake.
    typeCount("3");
    ASSERT_EQ(alerts.pendingCount(), 1u);
    EXPECT_NE(alerts.shown().back().message.find("2"), std::string::npos);
    EXPECT_EQ(alerts.shown().back().buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    // Answers are button indexes: 1 is Cancel, which keeps all five, and 0 is Delete.
    alerts.answer(1);
    EXPECT_EQ(task->pomodoroesCount(), 5u);

    typeCount("3");
    alerts.answer(0);
    const auto left = spans();
    ASSERT_EQ(left.size(), 3u);
    // The 11:00 and 11:30 intervals were the newest two, so 10:00 is now the last.
    EXPECT_EQ(left.back().first, at("2024-05-06 10:00:00"));
    EXPECT_EQ(notices.back(), "did kCompletedIntervals");
}

TEST_F(DatailModelTest, TheDeletionAnswerActsOnWhatWasAskedAbout) {
    threeRecordedHoursAgo();
    // Going from 3 to 1 asks about the 09:00 and 10:00 intervals. The answer must delete just what
    // is left of those two; counting down to 1 again would also take the new 11:30 one.
    typeCount("1");
    // Meanwhile the timer records a new interval and a sync removes one of the two asked about.
    record("2024-05-06 11:30:00");
    task->pomodoroAtIndex(2)->deleteFromParent();
    alerts.answer(0);
    const auto left = spans();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].first, at("2024-05-06 08:00:00"));
    EXPECT_EQ(left[1].first, at("2024-05-06 11:30:00"));

    // Here the task itself is gone before the answer, so deleting must do nothing and both
    // intervals stay in the container.
    typeCount("0");
    task->deleteFromParent();
    alerts.answer(0);
    EXPECT_EQ(list->pomodorosContainer()->totalChildsCount(), 2u);
}

TEST_F(DatailModelTest, TagsAreTrimmedAndKeptToOneLine) {
    model.tagsControlAddTag("   ");
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown().back().message, "Tag name can't be empty.");
    // A tab or line break inside the name becomes a space, and the outer spaces are cut. The blank
    // name above raised an alert and left no notice in the log.
    model.tagsControlAddTag(" work\tout\nside ");
    EXPECT_EQ(model.tagsInTask(), (std::vector<std::string>{"work out side"}));
    model.tagsControlRemoveTag("work out side");
    EXPECT_TRUE(model.tagsInTask().empty());
    EXPECT_EQ(notices, (std::vector<std::string>{"will kTagsControll", "did kTagsControll",
                                                 "will kTagsControll", "did kTagsControll"}));
}

TEST_F(DatailModelTest, MarksAroundATagNameLeaveNoSpaceAndNoBreak) {
    // Removing the mark from "# work" leaves a leading space, so trimming has to come after the
    // marks are gone. The other names hold line and page breaks beyond the plain newline.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"# work", "work"},
        {"home #", "home"},
        {"line\u2028break", "line break"},
        {"next\u0085line", "next line"},
        {"page\fbreak", "page break"},
    };
    for (const auto& [typed, stored] : cases) {
        model.tagsControlAddTag(typed);
        const auto tags = model.tagsInTask();
        // Gathers the stored tags in brackets so that a failure shows stray spaces or breaks.
        std::string held;
        for (const auto& tag : tags)
            held += "[" + tag + "]";
        EXPECT_NE(std::find(tags.begin(), tags.end(), stored), tags.end()) << typed << " -> " << held;
    }
    EXPECT_EQ(model.tagsInTask().size(), cases.size());

    // Nothing but marks is an empty name too.
    model.tagsControlAddTag("###");
    // A total of one alert also shows that none of the names in the table was refused.
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown().back().message, "Tag name can't be empty.");
}

} // namespace
