// The main of every benchmark: stored data names its classes, so they are registered first, and
// the heap is bounded as the application bounds it.
#include "tasks/StoredClasses.h"
#include "util/FreedHeapBound.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    boundFreedHeap();
    registerStoredClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
