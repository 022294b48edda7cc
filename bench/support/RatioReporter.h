#pragma once

#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The console report, then for each benchmark run at both sizes the ratio of its time at `large`
// to its time at `small`, handed to `print` with the benchmark's name.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    enum class Time { Real, Cpu };
    using Print = std::function<void(const std::string& name, double ratio)>;

    RatioReporter(int small, int large, Time time, Print print)
        : small_(small), large_(large), time_(time), print_(std::move(print)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the mean stands for them.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
            times_[run.run_name.function_name][std::stoi(run.run_name.args)] =
                time_ == Time::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, bySize] : times_)
            if (bySize.count(small_) && bySize.count(large_))
                print_(name, bySize.at(large_) / bySize.at(small_));
    }

  private:
    int small_, large_;
    Time time_;
    Print print_;
    std::map<std::string, std::map<int, double>> times_;
};
