// The main of every benchmark: stored data names its classes, so they are registered first, and
// the heap is kept as the application keeps it.
#include "tasks/StoredClasses.h"
#include "util/HeapTopPad.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    registerStoredClasses();
    keepFreedTreeMemoryMapped();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
