/*
 * Runs the filter panel's logic against a filter held by the fixture and a view that records what
 * it is told. make() pins the calendar, builds the filter and the logic and calls update(); then a
 * test acts on the logic, and state() writes the stored filter, the shown controls and the rows
 * into one text for comparison. make() has to come first, because there is no logic or filter
 * before it. The fixture is also the data source, so the logic edits the very object the test
 * reads. View and tag data outlive a single case of the table, so leftovers are cleared between
 * cases.
 */
#include "screens/logic/HVFilterControllerLogic.h"

#include "screens/logic/HVFilterControllerDataSource.h"
#include "tasks/HVFilterObject.h"
#include "tests/support/FakeApplicationContext.h"
#include "tests/support/PinnedCalendarTest.h"
#include "tests/tasks/TagTitles.h"
#include "tests/tasks/TagsDataSource.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Logic = HVFilterControllerLogic;

// Keeps the last controls it was shown and a running count of tag reloads. make() resets neither,
// so a test on reloads compares with a count taken just before.
class RecordingView : public HVFilterControllerView {
  public:
    void filterControllerReloadTags() override { ++reloads; }
    void filterControllerShowDueDate(const HVDueDateControls& shown) override { controls = shown; }
    int reloads = 0;
    HVDueDateControls controls;
};

// A tag list that is not a filter object: a plain group of tags.
struct PlainTagList {
    // item is declared before tags, so it exists when tags is bound to it; the group flag is set
    // after both are built.
    PlainTagList() { item->setIsGroup(true); }
    ZKTreeItemPtr item = ZKTreeItem::create<ZKTreeItem>();
    ZKTreeItemTagList tags{*item};
};

// PlainList and NoDataSource both build a PlainTagList. NoDataSource also leaves the logic
// unattached, so the list can still be read to show that nothing touched it.
enum class FilterKind { Object, PlainList, NoDataSource };

// Starting contents of the filter. Option, date and duration reach a filter object only; a plain
// tag list takes just the excluded titles.
struct Given {
    FilterKind kind = FilterKind::Object;
    std::int64_t option = 0;
    // Kept as text because it can be read only after make() has pinned the time zone.
    std::string date = "2024-03-01 09:00:00";
    // Counted at 86400 seconds a day: 5 days from 1 March 09:00 end on 6 March 09:00, as no clock
    // change lies between.
    double durationDays = 0;
    std::vector<std::string> excluded = {};
};

struct Case {
    const char* name;
    Given given;
    std::function<void(Logic&)> action;
    // "option first end | excluded | pop-up tag, label, from and to shown | picker dates | rows" with
    // dates as "MM-dd HH:mm"; a second text where a week starting on Monday differs.
    std::string expected;
    std::string expectedMondayFirst = {};
};

class HVFilterControllerLogicTest : public PinnedCalendarTest, public HVFilterControllerDataSource {
  protected:
    std::shared_ptr<HVMutableTagsContainerProtocol> filterControllerGetFilter() override { return filter; }

    // Tasks tagged a and b, so the rows are "No tags", a, b; now is Wednesday 10 April 2024.
    void make(const Given& given, int firstWeekday) {
        // Comes before at() reads the given date, which depends on the zone. First weekday 1 is
        // Sunday, 2 is Monday.
        pin("Europe/Berlin", firstWeekday);
        setNow("2024-04-10 15:30:00");
        // b is added before a, while the rows are expected as a, b, so row order does not follow
        // task order.
        data.taskWithTags({"b"});
        data.taskWithTags({"a"});
        context.tags = data.tags;
        if (given.kind == FilterKind::Object) {
            object = ZKTreeItem::create<HVFilterObject>();
            object->setDueDateFiltrationOption(given.option);
            object->setFiltrationDate(at(given.date));
            object->setFiltrationDuration(given.durationDays * 86400);
            object->addTagsArray(given.excluded);
            // object and filter are the same filter: object gives state() the due-date fields,
            // filter gives the tags.
            filter = object;
        } else {
            plain = std::make_shared<PlainTagList>();
            plain->tags.addTagsArray(given.excluded);
            // Points at the tags but shares ownership of the whole PlainTagList, so the item that
            // the tags refer to lives as long as filter does.
            filter = std::shared_ptr<HVMutableTagsContainerProtocol>(plain, &plain->tags);
        }
        logic = std::make_unique<Logic>(view);
        if (given.kind != FilterKind::NoDataSource) logic->setDataSource(this);
        // Sends the controls for this filter to the view, which may still hold those of the
        // previous case.
        logic->update();
    }

    static std::string day(double t) { return Calendar::current()->format(t, "MM-dd HH:mm"); }

    // Stored values are read from the filter, shown values from the view and the logic. So a
    // stored option 9 and a pop-up tag 0 can stand side by side in one text.
    std::string state() {
        std::string text;
        // A plain tag list has no due date to read, so a dash stands in the first part.
        if (object)
            text = std::to_string(object->dueDateFiltrationOption()) + " " + day(object->filtrationDate()) +
                   " " + day(object->filtrationDate() + object->filtrationDuration());
        else
            text = "-";
        text += " | " + tagTitles(*filter) + " | ";
        const HVDueDateControls& c = view.controls;
        text += std::to_string(c.popUpTag) + " " + c.fromLabel + " " + (c.fromShown ? "F" : "-") +
                (c.toShown ? "T" : "-") + " | " + day(c.fromDate) + " " + day(c.toDate) + " |";
        for (std::size_t row = 0; row < logic->numberOfRows(); ++row) {
            const std::string title = logic->titleAtRow(row);
            text += (logic->isTitleShown(title) ? " [x]" : " [ ]") + title;
        }
        return text;
    }

    FakeApplicationContext context;
    TagsDataSource data;
    RecordingView view;
    std::shared_ptr<HVFilterObject> object;
    std::shared_ptr<PlainTagList> plain;
    std::shared_ptr<HVMutableTagsContainerProtocol> filter;
    // Declared last and so destroyed first, while the view and the filter it works with still
    // exist.
    std::unique_ptr<Logic> logic;
};

// Tags 0 to 4 are stored as they are. 1002 is stored as rule 1 with a new date, 1003 to 1005 as
// rule 4 with a date and a span.
auto choose(std::int64_t tag) {
    return [tag](Logic& logic) { logic.changedDueDateFilteringMode(tag); };
}
auto pick(Logic::Picker picker, const std::string& localTime) {
    // The text is parsed when the action runs, not when the table is built: the table is built
    // before make() pins the calendar. A text that does not parse throws.
    return [picker, localTime](Logic& logic) {
        logic.datePickerDidChangeDate(picker,
                                      Calendar::current()->parse(localTime, "yyyy-MM-dd HH:mm").value());
    };
}
const auto nothing = [](Logic&) {};
// The tail of a case with no tag switched off. It is a plain character pointer, so the cases wrap
// it in std::string to join it to a literal.
const char* const allRows = " [x]No tags [x]a [x]b";

// The clock stands at Wednesday 10 April 2024, 15:30. "This week" gives 7 to 13 April with Sunday
// first and 8 to 14 April with Monday first. The range used below is 1 to 6 March: moving its
// start to 3 March leaves a span of three days, moving it to 8 March passes the end and leaves
// none.
TEST_F(HVFilterControllerLogicTest, PanelEditsTheFilterItIsHandedAtOnce) {
    const Given off;
    const Given range{FilterKind::Object, 4, "2024-03-01 09:00:00", 5};
    const Given plainList{FilterKind::PlainList, 0, "2024-03-01 09:00:00", 0, {"b"}};
    using P = Logic::Picker;
    const std::vector<Case> cases = {
        {"a new panel shows the rule off and every tag", off, nothing,
         "0 03-01 09:00 03-01 09:00 |  | 0 From date -- | 03-01 09:00 03-01 09:00 |" + std::string(allRows)},
        {"Tomorrow is the rule of one day; the pop-up names the rule", off, choose(1002),
         "1 04-11 15:30 04-11 15:30 |  | 1 Date F- | 04-11 15:30 04-11 15:30 |" + std::string(allRows)},
        {"This week spans six days from the first weekday", off, choose(1003),
         "4 04-07 00:00 04-13 00:00 |  | 4 From date FT | 04-07 00:00 04-13 00:00 |" + std::string(allRows),
         "4 04-08 00:00 04-14 00:00 |  | 4 From date FT | 04-08 00:00 04-14 00:00 |" + std::string(allRows)},
        {"Next week starts seven days later", off, choose(1004),
         "4 04-14 00:00 04-20 00:00 |  | 4 From date FT | 04-14 00:00 04-20 00:00 |" + std::string(allRows),
         "4 04-15 00:00 04-21 00:00 |  | 4 From date FT | 04-15 00:00 04-21 00:00 |" + std::string(allRows)},
        {"This month runs to its last day", range, choose(1005),
         "4 04-01 00:00 04-30 00:00 |  | 4 From date FT | 04-01 00:00 04-30 00:00 |" + std::string(allRows)},
        {"from off, a rule starts today with no span", Given{FilterKind::Object, 0, "2024-03-01 09:00:00", 5},
         choose(3),
         "3 04-10 15:30 04-10 15:30 |  | 3 Date F- | 04-10 15:30 04-10 15:30 |" + std::string(allRows)},
        {"from a range, another rule keeps the date and drops the span", range, choose(1),
         "1 03-01 09:00 03-01 09:00 |  | 1 Date F- | 03-01 09:00 03-01 09:00 |" + std::string(allRows)},
        {"choosing the rule in force changes nothing", range, choose(4),
         "4 03-01 09:00 03-06 09:00 |  | 4 From date FT | 03-01 09:00 03-06 09:00 |" + std::string(allRows)},
        {"Disabled hides the pickers and drops the span", range, choose(0),
         "0 03-01 09:00 03-01 09:00 |  | 0 From date -- | 03-01 09:00 03-01 09:00 |" + std::string(allRows)},
        {"a stored option outside the rules shows as Disabled", Given{FilterKind::Object, 9}, nothing,
         "9 03-01 09:00 03-01 09:00 |  | 0 From date -- | 03-01 09:00 03-01 09:00 |" + std::string(allRows)},
        {"moving the start keeps the end", range, pick(P::From, "2024-03-03 09:00"),
         "4 03-03 09:00 03-06 09:00 |  | 4 From date FT | 03-03 09:00 03-06 09:00 |" + std::string(allRows)},
        {"moving the start past the end drops the span; the end picker follows", range,
         pick(P::From, "2024-03-08 09:00"),
         "4 03-08 09:00 03-08 09:00 |  | 4 From date FT | 03-08 09:00 03-08 09:00 |" + std::string(allRows)},
        {"moving the end before the start drops the span", range, pick(P::To, "2024-02-20 09:00"),
         "4 03-01 09:00 03-01 09:00 |  | 4 From date FT | 03-01 09:00 03-01 09:00 |" + std::string(allRows)},
        {"moving the end sets the span", range, pick(P::To, "2024-03-11 09:00"),
         "4 03-01 09:00 03-11 09:00 |  | 4 From date FT | 03-01 09:00 03-11 09:00 |" + std::string(allRows)},
        {"another picker changes nothing", range, pick(P::Other, "2024-03-11 09:00"),
         "4 03-01 09:00 03-06 09:00 |  | 4 From date FT | 03-01 09:00 03-06 09:00 |" + std::string(allRows)},
        {"a date that is not finite is no date", range,
         [](Logic& logic) { logic.datePickerDidChangeDate(Logic::Picker::From, std::nan("")); },
         "4 03-01 09:00 03-06 09:00 |  | 4 From date FT | 03-01 09:00 03-06 09:00 |" + std::string(allRows)},
        {"a toggled row switches its tag off, and on again", off,
         [](Logic& logic) {
             // a is toggled twice and ends up on; b is toggled once and stays off.
             logic.updateFilterTagState("a");
             logic.updateFilterTagState("b");
             logic.updateFilterTagState("a");
         },
         "0 03-01 09:00 03-01 09:00 | b | 0 From date -- | 03-01 09:00 03-01 09:00 | [x]No tags [x]a [ ]b"},
        {"Deselect All switches every row off in row order", off, &Logic::deselectAll,
         "0 03-01 09:00 03-01 09:00 | No tags,a,b | 0 From date -- | 03-01 09:00 03-01 09:00 | [ ]No tags [ "
         "]a [ ]b"},
        {"Deselect All appends after the tags already off",
         Given{FilterKind::Object, 0, "2024-03-01 09:00:00", 0, {"b"}}, &Logic::deselectAll,
         "0 03-01 09:00 03-01 09:00 | b,No tags,a | 0 From date -- | 03-01 09:00 03-01 09:00 | [ ]No tags [ "
         "]a [ ]b"},
        {"Select All shows every tag",
         Given{FilterKind::Object, 0, "2024-03-01 09:00:00", 0, {"No tags", "a"}}, &Logic::selectAll,
         "0 03-01 09:00 03-01 09:00 |  | 0 From date -- | 03-01 09:00 03-01 09:00 |" + std::string(allRows)},
        {"Reset turns the rule off and shows every tag; date and span stay",
         Given{FilterKind::Object, 4, "2024-03-01 09:00:00", 5, {"a"}}, &Logic::reset,
         "0 03-01 09:00 03-06 09:00 |  | 0 From date -- | 03-01 09:00 03-06 09:00 |" + std::string(allRows)},
        {"a plain tag list: the tags work, the due date shows off", plainList,
         [](Logic& logic) {
             // b was off already, so a is appended after it: "b,a". The two due-date calls that
             // follow find no filter object and change nothing.
             logic.updateFilterTagState("a");
             logic.changedDueDateFilteringMode(1002);
             // 0 is a finite date, so it is the missing filter object, not the check for finite
             // values, that stops this call.
             logic.datePickerDidChangeDate(Logic::Picker::From, 0);
         },
         "- | b,a | 0 From date -- | 04-10 15:30 04-10 15:30 | [x]No tags [ ]a [ ]b"},
        {"a plain tag list: Reset changes nothing", plainList, &Logic::reset,
         "- | b | 0 From date -- | 04-10 15:30 04-10 15:30 | [x]No tags [x]a [ ]b"},
        {"without a data source there are no rows and nothing changes",
         Given{FilterKind::NoDataSource, 0, "2024-03-01 09:00:00", 0, {"a"}},
         [](Logic& logic) {
             // None of these calls may reach the list: a stays off although selectAll() and
             // reset() run, and b is not added.
             logic.deselectAll();
             logic.selectAll();
             logic.updateFilterTagState("b");
             logic.reset();
         },
         "- | a | 0 From date -- | 04-10 15:30 04-10 15:30 |"},
    };
    for (int firstWeekday : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", first weekday " << firstWeekday);
            // state() prints the due date whenever object is set, so a filter object left from an
            // earlier case would spoil the text of a plain list.
            object.reset();
            plain.reset();
            // make() adds two tasks each time, so without this the list would grow from case to
            // case.
            data.tasks.clear();
            make(c.given, firstWeekday);
            c.action(*logic);
            // An empty second text means the case does not depend on the first weekday, so the
            // first text is used for both.
            const bool monday = firstWeekday == 2 && !c.expectedMondayFirst.empty();
            EXPECT_EQ(state(), monday ? c.expectedMondayFirst : c.expected);
        }
    }
}

TEST_F(HVFilterControllerLogicTest, UpdateRereadsTheFilterAndTheTagModel) {
    make(Given{}, 2);
    // Changed directly on the filter: the logic goes on showing "a" until it reads the filter
    // again.
    object->addTag("a");
    EXPECT_TRUE(logic->isTitleShown("a")) << "others' changes show after the next update";
    const int reloads = view.reloads;
    data.taskWithTags({"c"});
    logic->tagsModel().update();
    // One update of the tag model causes one reload. It also makes the logic read the filter
    // again, so "a" now shows as off next to the new row c.
    EXPECT_EQ(view.reloads, reloads + 1);
    EXPECT_EQ(state(),
              "0 03-01 09:00 03-01 09:00 | a | 0 From date -- | 03-01 09:00 03-01 09:00 | [x]No tags [ ]a "
              "[x]b [x]c");
}

// A button is half the width, rounded up, plus one point, and the second starts where that half
// ends. 200 gives 101 wide from 0 and from 100; 201 gives a half of 101, so 102 wide from 0 and
// from 101.
TEST_F(HVFilterControllerLogicTest, TagsButtonsShareTheWidthAndOverlapByOnePoint) {
    EXPECT_EQ(Logic::tagsButtonsFrames(200),
              std::make_pair(HVUpFrame{0, 0, 101, 25}, HVUpFrame{100, 0, 101, 25}));
    EXPECT_EQ(Logic::tagsButtonsFrames(201),
              std::make_pair(HVUpFrame{0, 0, 102, 25}, HVUpFrame{101, 0, 102, 25}));
}

} // namespace
