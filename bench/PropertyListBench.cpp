// Reading and writing the data tree at the scale to design for: 10,000 tasks and 200,000 recorded
// intervals as nested dictionaries, about 35 MB as a binary property list.

#include "platform/foundation/PropertyList.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kTasks = 10'000;
constexpr int kRecordsPerTask = 20;

// Shapes a number into a 36-character identifier in the UUID pattern. The result depends on n
// alone, so a task and its records can name the same ID without a lookup. The first and last
// groups multiply n by an odd constant to spread neighbouring numbers apart: 1 gives
// 9E3779B1-0001-4001-A007-79B97F4A7C15.
std::string identifier(std::uint64_t n) {
    char text[48];
    std::snprintf(text, sizeof text, "%08llX-%04X-4%03X-A%03X-%012llX",
                  (unsigned long long)((n * 2654435761u) & 0xFFFFFFFFu), unsigned(n & 0xFFFF),
                  unsigned(n % 4096), unsigned((n * 7) % 4096),
                  (unsigned long long)(n * 11400714819323198485ull) & 0xFFFFFFFFFFFFull);
    return text;
}

Value makeTree() {
    std::uint64_t seed = 1;
    // A linear congruential generator whose state wraps at 64 bits. Only the top 31 bits are
    // handed out, because the low bits of such a state repeat after short cycles. The fixed seed
    // gives each run the same tree.
    auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 33; };
    Value::Array tasks;
    tasks.reserve(kTasks);
    double time = 1.6e9;
    for (int t = 0; t < kTasks; ++t) {
        std::string taskID = identifier(std::uint64_t(t) + 1);
        Value::Array records;
        records.reserve(kRecordsPerTask);
        for (int r = 0; r < kRecordsPerTask; ++r) {
            // The clock runs on across tasks: a start comes 60 to just under 7,260 seconds after
            // the one before. The thousandths keep most dates off whole seconds.
            time += 60 + double(next() % 7200) + double(next() % 1000) / 1000;
            double duration = 1500 + double(next() % 300);
            // Record numbers start at 100,000,000, clear of the task numbers 1 to 10,000. Task 3's
            // record 7 gets 100,003,007; the step of 1,000 keeps them distinct while a task has at
            // most 1,000 records.
            records.push_back(Value::Dictionary{
                {"id", identifier(std::uint64_t(t) * 1000 + std::uint64_t(r) + 100'000'000)},
                {"class", "KTPomodoro"},
                {"taskID", taskID},
                {"startDate", Value::date(time)},
                {"endDate", Value::date(time + duration)},
                {"modifiedDate", Value::date(time + duration + double(next() % 100))},
                {"duration", duration + 0.5},
                {"type", int(next() % 3)},
                {"isFinished", next() % 4 != 0},
            });
        }
        // Two tags per task, from pools of 50 and 7: task 123 gets numbers 23 and 64.
        tasks.push_back(Value::Dictionary{
            {"id", taskID},
            {"class", "KTTask"},
            {"title", "Task number " + std::to_string(t)},
            {"createdDate", Value::date(1.6e9 + t * 3600.0)},
            {"isExpanded", t % 2 == 0},
            {"order", t},
            {"estimate", std::uint64_t(next() % 10)},
            {"tagIDs",
             Value::Array{identifier(std::uint64_t(t % 50)), identifier(std::uint64_t(t % 7) + 60)}},
            {"pomodoros", std::move(records)},
        });
    }
    return Value::Dictionary{{"versionNumber", 6}, {"childs", std::move(tasks)}};
}

const Value& tree() {
    static const Value value = makeTree();
    return value;
}

// Encoded once and kept, so the benchmarks can ask for the size or the input repeatedly.
const std::string& treeBytes() {
    static const std::string bytes = PropertyList::encodeBinary(tree()).bytes;
    return bytes;
}

void BM_EncodeTree(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PropertyList::encodeBinary(tree()));
    state.SetBytesProcessed(std::int64_t(state.iterations() * treeBytes().size()));
    state.counters["MB"] = double(treeBytes().size()) / 1e6;
}

// Freeing the tree is left out, as it is of the plistlib figure this is compared with.
void BM_ParseTree(benchmark::State& state) {
    for (auto _ : state) {
        PropertyList::ParseResult result = PropertyList::parse(treeBytes());
        state.PauseTiming();
        // Empties the result while the clock is stopped; otherwise its destructor would free the
        // tree in timed code.
        result = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * treeBytes().size()));
}

// Through the file system: the atomic writer with its flushes, and reading the file back.
void BM_WriteAndReadFile(benchmark::State& state) {
    const char* folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder ? folder : "/tmp") + "/trellune-bench-tree.plist";
    for (auto _ : state) {
        // A true result means the write failed.
        if (PropertyList::writeBinaryFile(path, tree())) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(PropertyList::readFile(path));
    }
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_EncodeTree)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ParseTree)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WriteAndReadFile)->Unit(benchmark::kMillisecond)->MinTime(2);
