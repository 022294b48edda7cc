/*
 * Fills a data tree with tasks, tags, records and settings drawn from a seeded generator, and can
 * then alter about one percent of such a tree. One Generator is passed through all the building
 * steps, so every draw shifts those after it: adding, removing or moving one changes the rest of
 * the tree for the same seed. The tasks come first because records carry their ids. The later
 * changes draw from the caller's own random engine, so they do not depend on the generator's
 * state.
 */
#include "bench/support/DesignScaleRoot.h"

#include "platform/foundation/ZKFunctions.h"
#include "settings/HVAppSettings.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>

namespace {

constexpr double kStart = 1.6e9; // records begin here
constexpr double kTenYears = 10 * 365.25 * 86400;
constexpr int kTags = 40;

// The standard fixes the number sequence of mt19937_64, and plain remainders turn it into ranges.
// The std distributions may give different results from one library to another.
class Generator {
  public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    // Gives 0 to n - 1; n must be above zero, so makeRecords needs at least one task when it has
    // records to make.
    int below(int n) { return int(random_() % std::uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // Ids of the application's form from the seed rather than fresh ones, so two runs write the
    // same bytes: one draw and a serial number, unique by construction.
    std::string id() {
        // Bytes 0 to 7 take the draw, lowest byte first. Bytes 8 to 15 take the serial number,
        // highest byte first: serial 258 puts 1 in byte 14 and 2 in byte 15.
        std::array<std::uint8_t, 16> bytes{};
        for (std::uint64_t draw = random_(), i = 0; i < 8; ++i, draw >>= 8)
            bytes[i] = std::uint8_t(draw);
        for (std::uint64_t serial = serial_++, i = 15; i >= 8; --i, serial >>= 8)
            bytes[i] = std::uint8_t(serial);
        return uuidWithBytes(bytes);
    }

  private:
    std::mt19937_64 random_;
    std::uint64_t serial_ = 0;
};

ZKTreeItemArray makeTasks(Generator& g, const DesignScale& scale) {
    ZKTreeItemArray tasks;
    tasks.reserve(std::size_t(scale.tasks));
    for (int t = 0; t < scale.tasks; ++t) {
        auto task = ZKTreeItem::create<KTTask>();
        // The id must be final before makeRecords runs, since the records copy it as text.
        task->setID(g.id());
        task->setTitle("Task " + std::to_string(t) + " of project " + std::to_string(g.below(200)));
        if (g.chance(30)) task->setNote("Notes on task " + std::to_string(t) + "\nsecond line");
        task->setIsSyncingWithPomodoro(true);
        task->setType(g.below(5));
        if (g.chance(50)) task->setDueDate(kStart + g.below(3650) * 86400.0);
        if (g.chance(10)) {
            task->setRepeatType(g.chance(50) ? 2 : 1);
            task->setRepeatInterval(std::uint64_t(1 + g.below(3)));
            // Gives 1 to 127, so at least one of the seven low bits is set.
            task->setRepeatDaysOfWeek(std::int64_t(1 + g.below(127)));
        }
        if (g.chance(60)) task->setCompletionState(3);
        task->setExpectedIntervals(g.below(10));
        // Set after the flags above, which stamp them with the clock.
        const double created = kStart + g.below(3650) * 86400.0;
        task->setValueForKey(created, "creationTime");
        // A task in state 3 is completed one day after its creation; any other gets 0.
        task->setValueForKey(task->completionState() == 3 ? created + 86400 : 0.0, "completionTime");
        tasks.push_back(task);
    }
    return tasks;
}

// Work intervals with their rests, back to back or apart, so that the full count spans ten years.
ZKTreeItemArray makeRecords(Generator& g, const DesignScale& scale, const ZKTreeItemArray& tasks) {
    ZKTreeItemArray records;
    records.reserve(std::size_t(scale.records));
    // Ten years are 315,576,000 seconds, or 1577.88 for each of 200,000 records; less 900 that
    // leaves a mean gap of 677.88. The count is fixed here, so a smaller scale keeps the same
    // density and covers less time: 20,000 records span about one year.
    const double meanGap = kTenYears / 200'000 - 900; // 900: the mean length of work and rest
    double time = kStart;
    std::string chain;
    for (int r = 0; r < scale.records; ++r) {
        const bool rest = r % 2 == 1;
        const double length = rest ? 300 : 1500;
        // Drawn anew for each record, so a rest need not name the same task as the work before it.
        const auto& task = tasks[std::size_t(g.below(int(tasks.size())))];
        auto record = KTPomodorosContainer::pomodoroWith(length, task->ID(), time);
        record->setID(g.id());
        record->setIsRest(rest);
        record->setCompletionState(g.chance(12) ? 4 : 3);
        // The first record starts a chain and each later one starts a new chain with a chance of
        // 25 in 100, so a chain has four records on average. All of them name the chain's first
        // record, which names itself.
        if (chain.empty() || g.chance(25)) chain = record->ID();
        record->setParentPomodoroID(chain);
        record->setRoundIndex(r % 8);
        // The gap is 0 to 1354 seconds, about 677 on average. It is never negative, so records
        // follow one another without overlap.
        time += length + g.below(int(2 * meanGap));
        records.push_back(record);
    }
    return records;
}

// Gives 0, 1, 2 and so on, the index list that puts item i of an array at position i.
std::vector<std::size_t> positions(std::size_t count) {
    std::vector<std::size_t> all(count);
    for (std::size_t i = 0; i < count; ++i)
        all[i] = i;
    return all;
}

void tagTasks(Generator& g, const ZKTreeItemArray& tasks) {
    for (const auto& item : tasks) {
        auto& task = static_cast<KTTask&>(*item);
        // Draws 0 to 3 tags for a task; the same name can come up twice.
        for (int n = g.below(4); n > 0; --n)
            task.addTag("tag" + std::to_string(g.below(kTags)));
    }
}

// The ranges are 20 to 39, 3 to 7, 15 to 29 and 2 to 5, and for the last setting 1 to 48 hours in
// seconds.
void changeSettings(Generator& g, KTLocalDataTreeItem& root) {
    const auto settings = root.settings();
    settings->setPomodoroLenght(std::uint64_t(20 + g.below(20)));
    settings->setRestTime(std::uint64_t(3 + g.below(5)));
    settings->setBigRestTime(std::uint64_t(15 + g.below(15)));
    settings->setPomodorosInPeriodCount(std::uint64_t(2 + g.below(4)));
    root.hvSettings()->setDefaultMoveToUrgentTimeInterval(3600.0 * (1 + g.below(48)));
}

} // namespace

std::shared_ptr<KTLocalDataTreeItem> makeDesignScaleRoot(const DesignScale& scale) {
    Generator g(scale.seed);
    auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
    const auto list = root->tasksList();
    const ZKTreeItemArray tasks = makeTasks(g, scale);
    list->tasksContainer()->addChildsArrayAtIndexesArray(tasks, positions(tasks.size()));
    tagTasks(g, tasks);
    const ZKTreeItemArray records = makeRecords(g, scale, tasks);
    list->pomodorosContainer()->addChildsArrayAtIndexesArray(records, positions(records.size()));
    changeSettings(g, *root);
    return root;
}

// With 10,000 tasks and 200,000 records there are 2,100 changes: 1,050 titles, 525 deletions and
// 525 additions. The divisions round down, so a tree of fewer than 200 items stays as it is.
// `side` starts each new title, which tells apart the edits of calls made with different sides.
void changeOnePercent(const KTLocalDataTreeItem& root, std::mt19937& random, const std::string& side) {
    ZKTreeItem& tasks = *root.tasksList()->tasksContainer();
    KTPomodorosContainer& records = *root.tasksList()->pomodorosContainer();
    const std::size_t changes = (tasks.totalChildsCount() + records.totalChildsCount()) / 100;
    auto pick = [&](const ZKTreeItem& container) {
        // Both ends of the range are included, hence the - 1; the container must not be empty, or
        // the unsigned count would wrap.
        return std::uniform_int_distribution<std::size_t>(0, container.totalChildsCount() - 1)(random);
    };
    for (std::size_t i = 0; i < changes / 2; ++i)
        static_cast<KTTask&>(*tasks.totalChildAtIndex(pick(tasks))).setTitle(side + " " + std::to_string(i));
    ZKTreeItemArray deleted;
    // The records are collected first and deleted in one call, so the count that pick() uses stays
    // the same throughout. The same record can be drawn twice.
    for (std::size_t i = 0; i < changes / 4; ++i)
        deleted.push_back(records.totalChildAtIndex(pick(records)));
    records.deleteChildsArray(deleted);
    std::vector<std::size_t> positions;
    // Drawn after the deletion, so that every position lies within the shortened container.
    for (std::size_t i = 0; i < changes / 4; ++i)
        positions.push_back(pick(records));
    std::sort(positions.begin(), positions.end());
    ZKTreeItemArray added;
    for (std::size_t position : positions) {
        const auto& next = static_cast<const KTPomodoro&>(*records.totalChildAtIndex(position));
        // Takes the task and start time of the record now at that position. Nothing has been
        // inserted yet, so the positions still point at the records that were drawn.
        added.push_back(KTPomodorosContainer::pomodoroWith(1500, next.parentTaskID(), next.startTimeStamp()));
    }
    records.addChildsArrayAtIndexesArray(added, positions);
}
