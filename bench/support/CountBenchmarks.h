#pragma once

#include "bench/support/DeletingAlerts.h"
#include "bench/support/RatioReporter.h"
#include "platform/foundation/Clock.h"
#include "tasks/StoredClasses.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <string>

// Runs the registered count benchmarks at a fixed now, every question answered Delete, and prints
// how 9,999 compares with 1,000, followed by `note`.
inline int runCountBenchmarks(int argc, char** argv, double now, const char* note) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerStoredClasses();
    Clock::setFixedNow(now);
    DeletingAlerts alerts;
    AlertPort::setShared(&alerts);
    RatioReporter reporter(1'000, 9'999, RatioReporter::Time::Cpu, [note](const std::string& name, double ratio) {
        std::printf("%s: 9,999 takes %.2fx the CPU time of 1,000%s\n", name.c_str(), ratio, note);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    AlertPort::setShared(nullptr);
    Clock::setFixedNow(std::nullopt);
    return 0;
}
