// The stored form of the data tree at the scale to design for: 10,000 tasks and 200,000 recorded
// intervals (about 35 MB as a binary property list), through tree -> dictionary -> file -> tree.

#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/Paths.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr int kTasks = 10'000;
// BM_ItemWithFileName also compares the loaded count with this number, so a partial load is
// reported as an error and not as a fast result.
constexpr int kRecords = 200'000;

// Each setter hands storeProperty the same name that treeItemClass() passes to key() for that
// property. A new property needs both, spelled alike, or the stored form and the setter stop
// agreeing.
class BenchTask : public ZKTreeItem {
  public:
    explicit BenchTask(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    std::string title() const override { return title_; }
    void setTitle(std::string v) { storeProperty("title", title_, std::move(v)); }
    const std::optional<std::string>& notes() const { return notes_; }
    void setNotes(std::optional<std::string> v) { storeProperty("notes", notes_, std::move(v)); }
    double dueDate() const { return dueDate_; }
    void setDueDate(double v) { storeProperty("dueDate", dueDate_, v); }
    bool isCompleted() const { return isCompleted_; }
    void setIsCompleted(bool v) { storeProperty("isCompleted", isCompleted_, v); }
    std::int64_t estimate() const { return estimate_; }
    void setEstimate(std::int64_t v) { storeProperty("estimate", estimate_, v); }

  private:
    std::string title_;
    std::optional<std::string> notes_;
    double dueDate_ = 0;
    bool isCompleted_ = false;
    std::int64_t estimate_ = 0;
};

// Has the same shape as BenchTask, but its two references to other items are held as id strings
// and not as pointers, so they go through the dictionary and the file as plain text.
class BenchRecord : public ZKTreeItem {
  public:
    explicit BenchRecord(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    double startTimeStamp() const { return start_; }
    void setStartTimeStamp(double v) { storeProperty("startTimeStamp", start_, v); }
    double duration() const { return duration_; }
    void setDuration(double v) { storeProperty("duration", duration_, v); }
    std::int64_t completionState() const { return state_; }
    void setCompletionState(std::int64_t v) { storeProperty("completionState", state_, v); }
    const std::string& parentTaskID() const { return task_; }
    void setParentTaskID(std::string v) { storeProperty("parentTaskID", task_, std::move(v)); }
    const std::string& parentPomodoroID() const { return chain_; }
    void setParentPomodoroID(std::string v) { storeProperty("parentPomodoroID", chain_, std::move(v)); }

  private:
    double start_ = 0;
    double duration_ = 0;
    std::int64_t state_ = 0;
    std::string task_;
    std::string chain_;
};

const ZKTreeItemClass& BenchTask::treeItemClass() {
    // A function-local static, so the builder runs once, on the first call, and every later call
    // returns the same definition.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<BenchTask>("BenchTask", ZKTreeItem::treeItemClass())
            .key("title", &BenchTask::title, &BenchTask::setTitle)
            .key("notes", &BenchTask::notes, &BenchTask::setNotes)
            .key("dueDate", &BenchTask::dueDate, &BenchTask::setDueDate)
            .key("isCompleted", &BenchTask::isCompleted, &BenchTask::setIsCompleted)
            .key("estimate", &BenchTask::estimate, &BenchTask::setEstimate)
            .define();
    return c;
}

const ZKTreeItemClass& BenchRecord::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<BenchRecord>("BenchRecord", ZKTreeItem::treeItemClass())
            .key("startTimeStamp", &BenchRecord::startTimeStamp, &BenchRecord::setStartTimeStamp)
            .key("duration", &BenchRecord::duration, &BenchRecord::setDuration)
            .key("completionState", &BenchRecord::completionState, &BenchRecord::setCompletionState)
            .key("parentTaskID", &BenchRecord::parentTaskID, &BenchRecord::setParentTaskID)
            .key("parentPomodoroID", &BenchRecord::parentPomodoroID, &BenchRecord::setParentPomodoroID)
            .define();
    return c;
}

// Initialising this reference calls treeItemClass(), which defines the class at start-up and not
// at the first create. Nothing reads the reference itself, hence the attribute.
[[maybe_unused]] const ZKTreeItemClass& registeredTask = BenchTask::treeItemClass();
[[maybe_unused]] const ZKTreeItemClass& registeredRecord = BenchRecord::treeItemClass();

// The ids are fixed and not generated, because BM_ItemWithFileName looks up the "records"
// container by its id after loading.
ZKTreeItemPtr group(const std::string& id) {
    ZKTreeItemPtr item = ZKTreeItem::create();
    item->setID(id);
    item->setIsGroup(true);
    return item;
}

// root(tasks(10,000 tasks), records(200,000 records)), as the task list holds its two containers.
ZKTreeItemPtr makeTree() {
    ZKTreeItemPtr root = group("root"), tasks = group("tasks"), records = group("records");
    ZKTreeItemArray taskItems, recordItems;
    for (int t = 0; t < kTasks; ++t) {
        auto task = ZKTreeItem::create<BenchTask>();
        task->setTitle("Task number " + std::to_string(t));
        // One task in three has notes, 3,334 of the 10,000; the rest keep an empty optional, so
        // both cases of an optional property are stored.
        if (t % 3 == 0) task->setNotes("Some notes on task " + std::to_string(t));
        task->setDueDate(1.7e9 + t * 3600.0);
        task->setIsCompleted(t % 4 == 0);
        task->setEstimate(t % 10);
        taskItems.push_back(task);
    }
    double time = 1.6e9;
    for (int r = 0; r < kRecords; ++r) {
        auto record = ZKTreeItem::create<BenchRecord>();
        // The step is 1900 to 2499 seconds, so start times strictly increase. The first record
        // starts at 1.6e9 + 1900.
        time += 1900 + r % 600;
        record->setStartTimeStamp(time);
        // Durations run from 1500.5 to 1799.5 seconds. The half keeps them from being whole
        // numbers, and the longest is still below the smallest step of 1900, so no two records
        // overlap.
        record->setDuration(1500 + r % 300 + 0.5);
        record->setCompletionState(3 + r % 2);
        // The remainder deals the records round the tasks: record 10,000 goes to task 0 again, and
        // each task ends up with 20.
        record->setParentTaskID(taskItems[std::size_t(r % kTasks)]->ID());
        // Every fifth record names itself and the others name the one just before: 5 names 5, 6
        // names 5, 7 names 6. Record 0 takes the first kind, so back() is never called on an empty
        // array; the push has to stay after this line.
        record->setParentPomodoroID(r % 5 ? recordItems.back()->ID() : record->ID());
        recordItems.push_back(record);
    }
    tasks->setChildItems(taskItems);
    records->setChildItems(recordItems);
    // The order counts: BM_ConfigureReorderedInPlace takes the records as the second entry of the
    // stored children.
    root->setChildItems({tasks, records});
    return root;
}

// Built on the first call and then kept for the whole run. The benchmarks only read it, so they
// all measure the same items with the same ids, and one must not change it for the next.
const ZKTreeItemPtr& sharedTree() {
    static const ZKTreeItemPtr tree = makeTree();
    return tree;
}

std::string folder() {
    return Paths::temporary();
}

void ensureFile() {
    // saveToFile returns something that tests true on failure, hence the negation. The static
    // makes the write happen once, however many benchmarks ask for the file.
    static const bool saved = !ZKTreeItemPlistFile::saveToFile(*sharedTree(), "bench-tree", folder());
    // The loading benchmarks would have nothing to read, so the run stops here.
    if (!saved) std::abort();
}

void BM_ToDictionary(benchmark::State& state) {
    sharedTree(); // built once, outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(ZKTreeItemDictionary::toDictionary(*sharedTree()));
}

void BM_SaveToFile(benchmark::State& state) {
    sharedTree();
    // Each pass writes the same name again, so only the last file remains for the size below.
    for (auto _ : state)
        if (ZKTreeItemPlistFile::saveToFile(*sharedTree(), "bench-save", folder()))
            state.SkipWithError("write failed");
    std::FILE* file = std::fopen((folder() + "/bench-save.plist").c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    // The position at the end of the file is its size in bytes, so 35,000,000 bytes are shown as
    // 35. This is done after the loop and does not count as save time.
    state.counters["MB"] = double(std::ftell(file)) / 1e6;
    std::fclose(file);
}

void BM_ItemWithFileName(benchmark::State& state) {
    ensureFile();
    for (auto _ : state) {
        ZKTreeItemPtr tree = ZKTreeItemPlistFile::itemWithFileName("bench-tree", folder());
        // The null test comes first because the count is read through the tree.
        if (!tree || tree->childWithId("records")->totalChildsCount() != kRecords)
            state.SkipWithError("bad tree");
    }
}

// Loading the same data into the live tree: every child is found by id and rebuilt in place.
void BM_ConfigureWithFileInPlace(benchmark::State& state) {
    ensureFile();
    // This first load is not timed. It gives the live tree the ids that the file holds, so the
    // timed loads find their children already there.
    ZKTreeItemPtr live = ZKTreeItemPlistFile::itemWithFileName("bench-tree", folder());
    for (auto _ : state)
        if (ZKTreeItemPlistFile::configureWithFile(*live, "bench-tree", folder()))
            state.SkipWithError("read failed");
}

// Loading after the order of the records changed: the children are reconciled through the index.
void BM_ConfigureReorderedInPlace(benchmark::State& state) {
    // This dictionary is a separate conversion that can be edited freely; the shared tree keeps
    // its order.
    Value::Dictionary stored = ZKTreeItemDictionary::toDictionary(*sharedTree());
    Value::Array& containers = stored["children"].mutableArray();
    // Entry 0 is the tasks container and entry 1 the records, as makeTree() lists them.
    Value::Array& records = containers[1].mutableDictionary()["children"].mutableArray();
    // The number of records is even, so the reversal leaves none of them at its old position.
    std::reverse(records.begin(), records.end());
    // The references above point into `stored`, so the reversal has to be finished before it is
    // moved from. The second value is converted afresh from the shared tree and keeps the first
    // order.
    const Value reordered(std::move(stored)), original(ZKTreeItemDictionary::toDictionary(*sharedTree()));
    ZKTreeItemPtr live = ZKTreeItemDictionary::itemWithDictionary(original);
    // The live tree starts in the original order, so the first pass must load the reversed one.
    // Alternating from there makes every pass change the order; loading the same value twice would
    // leave nothing to reorder.
    bool flip = true;
    for (auto _ : state) {
        ZKTreeItemDictionary::configureWithDictionary(*live, flip ? reordered : original);
        flip = !flip;
    }
}

void BM_RoundTrip(benchmark::State& state) {
    sharedTree();
    for (auto _ : state) {
        // Uses a file name of its own, so that the "bench-tree" file the loading benchmarks rely
        // on is not overwritten.
        if (ZKTreeItemPlistFile::saveToFile(*sharedTree(), "bench-round", folder()))
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(ZKTreeItemPlistFile::itemWithFileName("bench-round", folder()));
    }
}

// Iterations(3) fixes the number of passes, so the library does not search for one by running
// time.
BENCHMARK(BM_ToDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ItemWithFileName)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConfigureWithFileInPlace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConfigureReorderedInPlace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
