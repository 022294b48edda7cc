// The main of every benchmark: stored data names its classes, so they are registered first.
#include "tasks/StoredClasses.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    registerStoredClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
