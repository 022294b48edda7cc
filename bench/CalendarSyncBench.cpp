// The calendar mirror on a calendar file of 100,000 events (other programs' events, with 1,000 of
// them the mirror's own): one parse of the file, a synchronisation with nothing to change, and one
// that adds 200 tasks. The two synchronisations should cost at most two parses and two parses more;
// "main stall ms" is the longest the main thread was busy at once during them (the file work runs on
// the mirror's queue), which should stay in the tens of milliseconds.

#include "calendar/ZKCalendarSyncManager.h"
#include "calendar/ZKCalendarSyncManagerDataSource.h"
#include "calendar/ZKCalendarSyncManagerDelegate.h"
#include "platform/calendar/FileCalendarStore.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "tasks/KTTask.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int kEvents = 100'000;
constexpr int kMirrored = 1'000;
constexpr double kNow = 1'715'000'000; // May 2024

// The main loop, run by the benchmark's thread: work posted from the mirror's queue runs there, and
// the longest piece of it is measured. Delayed and repeating work is dropped.
class MainLoop : public Scheduler {
  public:
    void post(Task task) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }
    CancelHandle postDelayed(double, Task) override { return {}; }
    CancelHandle repeat(double, std::weak_ptr<const void>, Task) override { return {}; }

    // Runs `start`, then posted work until `done` holds; the longest of them in milliseconds.
    double run(const std::function<void()>& start, const std::function<bool()>& done) {
        double longest = timed(start);
        while (!done()) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            longest = std::max(longest, timed(task));
        }
        return longest;
    }

  private:
    static double timed(const std::function<void()>& work) {
        const auto begin = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
};

class Mirror : public ZKCalendarSyncManagerDataSource, public ZKCalendarSyncManagerDelegate {
  public:
    Mirror() {
        Calendar::setTimeZoneOverride("Europe/Berlin");
        Clock::setFixedNow(kNow);
        folder = Paths::temporary() + "/calendar-bench";
        std::filesystem::create_directories(calendars());
        writeCalendar();
        defaults = std::make_unique<UserDefaults>(folder + "/defaults.plist");
        manager = std::make_unique<ZKCalendarSyncManager>(std::make_unique<FileCalendarStore>(calendars()),
                                                          *defaults, folder, scheduler);
        manager->setDataSource(this);
        manager->setDelegate(this);
        for (int i = 0; i < kMirrored; ++i)
            addTask(i);
        sync();
    }

    std::string calendars() const { return folder + "/Calendars"; }
    // One synchronisation to its end; the main thread's longest stall in it, in milliseconds.
    double sync() {
        finished = false;
        return scheduler.run([this] { manager->syncTasksWithCalendar(target); }, [this] { return finished; });
    }
    void addTask(int n) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setTitle("Task " + std::to_string(n));
        task->setDueDate(kNow + 3600.0 * (n % 5000));
        task->setRemindMeDate(-1);
        tasks.push_back(task);
    }

    bool calendarSyncManagerIsSynchronizationEnabled(ZKCalendarSyncManager&) override { return true; }
    std::optional<std::string>
    calendarSyncManagerSelectedCalendarIdentifiersString(ZKCalendarSyncManager&) override {
        return "bench&&&Bench";
    }
    std::vector<std::shared_ptr<KTTask>>
    calendarSyncManagerSyncedTasksArray(ZKCalendarSyncManager&) override {
        return tasks;
    }
    void calendarSyncManagerAccessibilityDidChangeTo(ZKCalendarSyncManager&, bool) override {}
    void calendarSyncManagerCalendarsListDidUpdate(ZKCalendarSyncManager&) override {}
    void calendarSyncManagerSyncFinished(ZKCalendarSyncManager&) override { finished = true; }
    void calendarSyncManagerSetSelectedCalendarIdentifiersString(ZKCalendarSyncManager&,
                                                                 const std::string&) override {}
    void calendarSyncManagerSetIsSynchronizationEnabled(ZKCalendarSyncManager&, bool) override {}

    std::string folder;
    MainLoop scheduler;
    bool finished = false;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<ZKCalendarSyncManager> manager;
    std::vector<std::shared_ptr<KTTask>> tasks;
    const CalendarInfo target{"bench", "Bench", true, "local"};

  private:
    // Events of an hour each, a third of them in Berlin time, one a day from 2024 on.
    void writeCalendar() const {
        std::ofstream out(calendars() + "/bench.ics", std::ios::binary);
        out << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nX-WR-CALNAME:Bench\r\n";
        char line[256];
        for (int i = 0; i < kEvents - kMirrored; ++i) {
            const int day = i % 3650, hour = i % 24;
            const int year = 2024 + day / 365, month = 1 + day % 365 / 31, dayOfMonth = 1 + day % 365 % 28;
            const char* zone = i % 3 == 0 ? ";TZID=Europe/Berlin" : "";
            const char* utc = i % 3 == 0 ? "" : "Z";
            std::snprintf(line, sizeof line,
                          "BEGIN:VEVENT\r\nUID:event-%d\r\nDTSTAMP:20240101T000000Z\r\n"
                          "DTSTART%s:%04d%02d%02dT%02d0000%s\r\nDTEND%s:%04d%02d%02dT%02d3000%s\r\n",
                          i, zone, year, month, dayOfMonth, hour, utc, zone, year, month, dayOfMonth, hour,
                          utc);
            out << line << "SUMMARY:Meeting " << i << "\r\nLOCATION:Room " << i % 40 << "\r\nEND:VEVENT\r\n";
        }
        out << "END:VCALENDAR\r\n";
    }
};

Mirror& mirror() {
    static Mirror shared;
    return shared;
}

void reportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak MB"] = double(usage.ru_maxrss) / 1024;
}

void BM_ParseCalendarFile(benchmark::State& state) {
    const std::string calendars = mirror().calendars();
    for (auto _ : state) {
        FileCalendarStore store(calendars);
        benchmark::DoNotOptimize(store.calendars());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_ParseCalendarFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SyncWithNothingToChange(benchmark::State& state) {
    Mirror& shared = mirror();
    double stall = 0;
    for (auto _ : state)
        stall = std::max(stall, shared.sync());
    state.counters["main stall ms"] = stall;
    reportPeakMemory(state);
}
BENCHMARK(BM_SyncWithNothingToChange)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SyncAdding200Tasks(benchmark::State& state) {
    Mirror& shared = mirror();
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int first = int(shared.tasks.size());
        for (int n = first; n < first + 200; ++n)
            shared.addTask(n);
        state.ResumeTiming();
        stall = std::max(stall, shared.sync());
    }
    state.counters["main stall ms"] = stall;
    reportPeakMemory(state);
}
BENCHMARK(BM_SyncAdding200Tasks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
