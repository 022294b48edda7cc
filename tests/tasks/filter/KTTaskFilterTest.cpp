/*
 * Checks which tasks a filter lets through, for filter objects, presets, report filters, flag
 * filters and unknown filter types. The main test is a table: each row builds a task and
 * configures a filter, then the match result is compared with the hidden state left by applying
 * that filter. The other tests cover the separate comparisons such a match is made of, such as
 * completion options, text search and day comparison. All of them run in a pinned time zone with
 * the clock set to noon on 6 May 2024, which the day-based rows rely on.
 */
#include "tasks/HVFilterObject.h"
#include "tasks/HVFilterTemplate.h"
#include "tasks/HVReportFilter.h"
#include "tasks/HVTasksFilter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PinnedCalendarTest.h"
#include "tests/tasks/TagsDataSource.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

struct KTTaskFilter : PinnedCalendarTest {
    TagsDataSource source;
    std::shared_ptr<HVFilterObject> filter;
    void SetUp() override {
        pin("Europe/Berlin", 2);
        setNow("2024-05-06 12:00:00");
        filter = ZKTreeItem::create<HVFilterObject>();
    }
    // Returns a recipe rather than a task, because each table row is run once per kind of filter
    // and needs a new task in the data source of that run. The text is captured by value, since
    // the lambda outlives this call.
    static auto dueAt(std::string local) {
        return [=](TagsDataSource& s) {
            auto task = s.task("Due");
            task->setDueDate(at(local));
            return task;
        };
    }
    // An empty date becomes 0, which the due date rules read as no filter date, so the rule lets
    // every task through. The duration is in seconds and matters for option 4, the span.
    static auto dueRule(std::int64_t option, std::string date, double duration = 0) {
        return [=](HVFilterObject& f) {
            f.setDueDateFiltrationOption(option);
            f.setFiltrationDate(date.empty() ? 0 : at(date));
            f.setFiltrationDuration(duration);
        };
    }
};

// Both steps are functions, so a row holds no task or filter of its own and nothing set in one run
// can leak into the next.
struct MatchCase {
    const char* name;
    std::function<std::shared_ptr<KTTask>(TagsDataSource&)> task;
    std::function<void(HVFilterObject&)> filter;
    bool matches;
};

auto tagged(std::vector<std::string> titles) {
    return [titles](TagsDataSource& s) { return s.taskWithTags(titles); };
}
auto titled(std::string title, std::optional<std::string> note = std::nullopt) {
    return [=](TagsDataSource& s) {
        auto task = s.task(title);
        task->setNote(note);
        return task;
    };
}
// Tags added to a filter object are exclusions, not requirements. A task is rejected only when all
// of its tags are excluded, so Work and Home together survive the exclusion of Work alone.
auto excluding(std::vector<std::string> titles) {
    return [=](HVFilterObject& f) { f.addTagsArray(titles); };
}
auto searching(std::string text) {
    return [=](HVFilterObject& f) { f.setString(text); };
}
TEST_F(KTTaskFilter, FilterObjectsMatchByTextCompletionExcludedTagsAndDueDay) {
    const auto done = [](TagsDataSource& s) {
        auto task = s.task("Done");
        task->setCompletionState(3);
        return task;
    };
    const auto noRule = [](HVFilterObject&) {};
    // The preset takes its day from the current time. With now at 6 May it covers 5 May from 00:00
    // to 23:59, and a task due on 6 May at 00:00 is already outside.
    const auto yesterday = [](HVFilterObject& f) {
        f.configureWithPredefinedFilter(HVFilterObject::Yesterday);
    };
    // Due date rules compare local days, not moments: with a filter date of 6 May 08:00, a task
    // due that day at 00:00 still counts as on or after it. A span includes its last day, so 2 *
    // 86400 seconds from 6 May accepts 8 May 23:59 and rejects 9 May 00:00. An undated task fails
    // an active rule, but passes when the rule is off, unknown, has no filter date or has a
    // negative span.
    const MatchCase cases[] = {
        {"no setting", titled("A"), noRule, true},
        {"one of two tags excluded", tagged({"Work", "Home"}), excluding({"Work"}), true},
        {"both tags excluded", tagged({"Work", "Home"}), excluding({"Work", "Home"}), false},
        {"exclusions compare exactly", tagged({"Work"}), excluding({"work"}), true},
        {"untagged, a tag excluded", titled("A"), excluding({"Work"}), true},
        {"untagged, No tags excluded", titled("A"), excluding({"Work", "No tags"}), false},
        {"dangling link, a tag excluded",
         [](TagsDataSource& s) {
             // The tag is removed after the task was linked to it, which leaves a link that leads
             // to no tag. Such a task fails as soon as some tag is excluded, even an unrelated
             // one, while an untagged task passes the same filter.
             auto task = s.taskWithTags({"Gone"});
             s.tags->removeTagByName("Gone");
             return task;
         },
         excluding({"Work"}), false},
        {"dangling link, nothing excluded",
         [](TagsDataSource& s) {
             auto task = s.taskWithTags({"Gone"});
             s.tags->removeTagByName("Gone");
             return task;
         },
         noRule, true},
        {"untitled task found by its default title", titled(""), searching("new"), true},
        {"default title in upper case", titled(""), searching("NEW TASK"), true},
        {"text in the title", titled("Weekly report"), searching("REPORT"), true},
        {"text in the note", titled("Shop", "Buy MILK"), searching("milk"), true},
        {"text nowhere", titled("Shop"), searching("milk"), false},
        {"empty text", titled("Shop"), searching(""), true},
        {"done only, open task", titled("A"),
         [](HVFilterObject& f) { f.setCompletionStateFilteringOption(1); }, false},
        {"done only, done task", done, [](HVFilterObject& f) { f.setCompletionStateFilteringOption(1); },
         true},
        {"open only, done task", done, [](HVFilterObject& f) { f.setCompletionStateFilteringOption(2); },
         false},
        {"unknown completion option", titled("A"),
         [](HVFilterObject& f) { f.setCompletionStateFilteringOption(5); }, false},
        {"own tasks only, foreign task", titled("A"),
         [](HVFilterObject& f) { f.setIsSyncingWithPomodoro(true); }, false},
        {"own tasks only, own task",
         [](TagsDataSource& s) {
             auto task = s.task("Own");
             task->setIsSyncingWithPomodoro(true);
             return task;
         },
         [](HVFilterObject& f) { f.setIsSyncingWithPomodoro(true); }, true},
        {"on the day, due 23:59", dueAt("2024-05-06 23:59:00"), dueRule(1, "2024-05-06 08:00:00"), true},
        {"on the day, due next 00:00", dueAt("2024-05-07 00:00:00"), dueRule(1, "2024-05-06 08:00:00"),
         false},
        {"on the day, no due date", titled("A"), dueRule(1, "2024-05-06 08:00:00"), false},
        {"on the day, no filter date", titled("A"), dueRule(1, ""), true},
        {"on or after, earlier day", dueAt("2024-05-05 23:59:00"), dueRule(2, "2024-05-06 08:00:00"), false},
        {"on or after, same day earlier time", dueAt("2024-05-06 00:00:00"),
         dueRule(2, "2024-05-06 08:00:00"), true},
        {"on or after, no due date", titled("A"), dueRule(2, "2024-05-06 08:00:00"), false},
        {"on or after, no filter date", titled("A"), dueRule(2, ""), true},
        {"on or before, earlier day", dueAt("2024-05-01 10:00:00"), dueRule(3, "2024-05-06 08:00:00"), true},
        {"on or before, later day", dueAt("2024-05-07 00:00:00"), dueRule(3, "2024-05-06 08:00:00"), false},
        {"span of 0, same day", dueAt("2024-05-06 23:59:00"), dueRule(4, "2024-05-06 08:00:00"), true},
        {"span of 0, next day", dueAt("2024-05-07 00:00:00"), dueRule(4, "2024-05-06 08:00:00"), false},
        {"span of 2 days, last day", dueAt("2024-05-08 23:59:00"),
         dueRule(4, "2024-05-06 08:00:00", 2 * 86400), true},
        {"span of 2 days, day after", dueAt("2024-05-09 00:00:00"),
         dueRule(4, "2024-05-06 08:00:00", 2 * 86400), false},
        {"span of 2 days, day before", dueAt("2024-05-05 23:59:00"),
         dueRule(4, "2024-05-06 08:00:00", 2 * 86400), false},
        {"span of 0, no due date", titled("A"), dueRule(4, "2024-05-06 08:00:00"), false},
        {"negative span, no due date", titled("A"), dueRule(4, "2024-05-06 08:00:00", -1), true},
        {"yesterday preset, due yesterday 00:00", dueAt("2024-05-05 00:00:00"), yesterday, true},
        {"yesterday preset, due yesterday 23:59", dueAt("2024-05-05 23:59:00"), yesterday, true},
        {"yesterday preset, due today 00:00", dueAt("2024-05-06 00:00:00"), yesterday, false},
        {"rule off", titled("A"), dueRule(0, "2024-05-06 08:00:00"), true},
        {"unknown rule", titled("A"), dueRule(9, "2024-05-06 08:00:00"), true},
    };
    // A preset, a subclass, matches as the filter object does; the list hides what does not match.
    const std::pair<const char*, std::function<std::shared_ptr<HVFilterObject>()>> kinds[] = {
        {"filter object", [] { return ZKTreeItem::create<HVFilterObject>(); }},
        {"preset", [] { return ZKTreeItem::create<HVFilterTemplate>(); }}};
    for (const auto& [kind, make] : kinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind) + ": " + c.name);
            // A new source for each run keeps removed tags and earlier tasks away from the next
            // row. It has to be created before the task, which is built from it.
            TagsDataSource data;
            auto subject = c.task(data);
            // The preset is held through its base type, so both kinds are configured by the same
            // recipes and must give the same answers.
            const std::shared_ptr<HVFilterObject> f = make();
            c.filter(*f);
            EXPECT_EQ(subject->isMatchingFilter(*f), c.matches);
            // Applying the filter must agree with asking about it: the task is hidden exactly when
            // it does not match.
            subject->updateWithFilterObject(f.get());
            EXPECT_EQ(subject->isHidden(), !c.matches);
        }
    }
}

TEST_F(KTTaskFilter, ATaskHiddenByItsCreationApproachMatchesNothing) {
    auto task = source.task("Later");
    // With this approach the task stays hidden until its due date draws near, and 30 June is far
    // enough from 6 May. The assertion below confirms that state first, as the mismatches would
    // otherwise prove nothing.
    task->setCreationApproach(1);
    task->setDueDate(at("2024-06-30 10:00:00"));
    ASSERT_TRUE(task->stillHiddenBeforeDueDate());
    EXPECT_FALSE(task->isMatchingFilter(ZKEmptyFilter()));
    EXPECT_FALSE(task->isMatchingFilter(*filter));
    // Lifting the approach on the same task shows that it alone caused the mismatch, since even
    // the empty filter had rejected the task.
    task->setIgnoreCreationApproach(true);
    EXPECT_TRUE(task->isMatchingFilter(ZKEmptyFilter()));
}

// The span is 1000 to 87400, widened by 0.1 at both ends to 999.9 and 87400.1. So 999.95 and
// 87400.05 match, while 999.8 and 87400.2 do not.
TEST_F(KTTaskFilter, AReportFilterTakesCompletionTimesWithinATenthOfASecondOfItsSpan) {
    auto report = ZKTreeItem::create<HVReportFilter>();
    report->setStartTimeStamp(1000);
    report->setTimeIntervalDuration(3600);
    report->setTimeIntervalsCount(24);
    ASSERT_EQ(report->endTimeStamp(), 87400);
    const struct {
        double completed;
        bool matches;
    } cases[] = {{999.95, true}, {999.8, false}, {87400.05, true}, {87400.2, false}, {40000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.completed);
        // The clock has to be set before the task is completed, because completing it records the
        // current time as the completion time.
        Clock::setFixedNow(c.completed);
        auto task = source.task("Done");
        task->setCompletionState(3);
        EXPECT_EQ(task->isMatchingFilter(*report), c.matches);
        task->updateWithFilterObject(report.get());
        EXPECT_EQ(task->isHidden(), !c.matches);
    }
    // A task that was never completed has no completion time to fall within the span, so it cannot
    // match a report.
    auto open = source.task("Open");
    EXPECT_FALSE(open->isMatchingFilter(*report));

    // 40000 matched above, so only the excluded tag can reject this task: a report filter applies
    // tag exclusions as well as its span.
    Clock::setFixedNow(40000);
    auto tagged = source.taskWithTags({"Work"});
    tagged->setCompletionState(3);
    report->addTag("Work");
    EXPECT_FALSE(tagged->isMatchingFilter(*report));
}

TEST_F(KTTaskFilter, AFlagFilterWantsEqualFlagsAndTheText) {
    auto task = source.task("Plan the week");
    task->setIsImportant(true);
    // A new flag filter has its flags off, and off is a demand too: it rejects an important task
    // instead of ignoring the flag. Only once the flags are equal does the text decide.
    HVTasksFilter flags;
    EXPECT_FALSE(task->isMatchingFilter(flags));
    flags.setIsImportant(true);
    EXPECT_TRUE(task->isMatchingFilter(flags));
    flags.setString("WEEK");
    EXPECT_TRUE(task->isMatchingFilter(flags));
    flags.setString("month");
    EXPECT_FALSE(task->isMatchingFilter(flags));
}

TEST_F(KTTaskFilter, AnUnknownFilterIsLoggedAndFails) {
    struct OtherFilter : ZKFilterProtocol {};
    LogCapture log;
    auto task = source.task("A");
    EXPECT_FALSE(task->isMatchingFilter(OtherFilter()));
    EXPECT_EQ(log.lines, std::vector<std::string>{"WARINNG::Unsupported filter."});
    // An empty array asks for nothing, so it matches. In the second array the empty filter and the
    // unconfigured filter object both let this task through, which leaves the null entry as the
    // reason for the mismatch.
    EXPECT_TRUE(task->isMatchingFiltersArray({}));
    const ZKEmptyFilter empty;
    EXPECT_FALSE(task->isMatchingFiltersArray({&empty, filter.get(), nullptr}));
}

TEST_F(KTTaskFilter, CompletionOptions) {
    auto task = source.task("A");
    // Indexed by option, for an open task: 0 accepts any state, 1 wants done, 2 wants open, and 3
    // is unknown and accepts nothing. Once the task is done, 1 and 2 swap their answers and
    // unknown options still fail.
    const bool open[] = {true, false, true, false};
    for (std::int64_t option = 0; option < 4; ++option)
        EXPECT_EQ(task->isMatchingFilterCompletionOption(option), open[option]) << option;
    task->setCompletionState(3);
    EXPECT_TRUE(task->isMatchingFilterCompletionOption(1));
    EXPECT_FALSE(task->isMatchingFilterCompletionOption(2));
    EXPECT_FALSE(task->isMatchingFilterCompletionOption(5));
}

TEST_F(KTTaskFilter, ApplyingAFilterHidesOnlyTheTaskItself) {
    // The tag link is a child of the task. Hiding the task must leave that child's own hidden
    // state alone, and applying a null filter afterwards shows the task again.
    auto task = source.taskWithTags({"Work"});
    filter->addTag("Work");
    task->updateWithFilterObject(filter.get());
    EXPECT_TRUE(task->isHidden());
    EXPECT_FALSE(task->totalChildAtIndex(0)->isHidden());
    task->updateWithFilterObject(nullptr);
    EXPECT_FALSE(task->isHidden());
}

TEST_F(KTTaskFilter, TheTreeSearchLooksInTheNoteToo) {
    auto task = source.task("Shop");
    task->setNote("Buy Milk");
    EXPECT_TRUE(task->containString(""));
    EXPECT_TRUE(task->containString("milk"));
    EXPECT_TRUE(task->containString("SHO"));
    EXPECT_FALSE(task->containString("bread"));
}

TEST_F(KTTaskFilter, EverySearchIgnoresTheNormalFormInTitleAndNote) {
    // Regression: the note part of the tree search and the search texts of the filter object and of
    // the flag filter folded case without normalising, so "Café" written as one character was not
    // found by "cafe" with a combining accent, nor the reverse.
    const std::string composed = "Caf\u00e9", decomposed = "cafe\u0301";
    // Each spelling is stored once and searched for once, so normalising only one of the two sides
    // would still fail a round. The spellings also differ in the case of the first letter, which
    // tests folding together with normalising.
    for (const auto& [stored, searched] :
         {std::pair{composed, decomposed}, std::pair{decomposed, composed}}) {
        SCOPED_TRACE(stored);
        auto noted = source.task("Shop");
        noted->setNote("Buy " + stored);
        auto titled = source.task("Visit " + stored);
        filter->setString(searched);
        HVTasksFilter flags;
        flags.setString(searched);
        for (const auto& task : {noted, titled}) {
            EXPECT_TRUE(task->containString(searched));
            EXPECT_TRUE(task->isMatchingFilter(*filter));
            EXPECT_TRUE(task->isMatchingFilter(flags));
        }
    }
}

TEST_F(KTTaskFilter, DayComparisonsIgnoreTheTimeOfDayAndMissingDates) {
    // With no due date the day check passes, and so it does later for a date of 0: a missing date
    // on either side counts as equal. Callers that want undated tasks rejected must therefore test
    // for that themselves.
    auto task = source.task("A");
    EXPECT_TRUE(task->dueDateIsEqualDateDay(at("2024-05-06 10:00:00")));
    task->setDueDate(at("2024-05-06 23:59:00"));
    EXPECT_TRUE(task->dueDateIsEqualDateDay(at("2024-05-06 00:00:00")));
    EXPECT_TRUE(task->dueDateIsEqualDateDay(0));
    EXPECT_FALSE(task->dueDateIsEqualDateDay(at("2024-05-07 00:00:00")));
    // The first argument picks the direction: true asks for the same day or later, false for the
    // same day or earlier. A due date on 6 May is after 5 May, so only the first holds.
    EXPECT_TRUE(task->dueDateIsAfterOrEqualtoDayOfDate(true, at("2024-05-05 23:59:00")));
    EXPECT_FALSE(task->dueDateIsAfterOrEqualtoDayOfDate(false, at("2024-05-05 23:59:00")));
    EXPECT_EQ(local(KTTask::dateWithoutTimeComponentsFromInterval(at("2024-05-06 23:59:00"))),
              "2024-05-06 00:00:00");
}

} // namespace
