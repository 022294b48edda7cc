// Calendar files of one event whose description is one unfolded line of 1 to 16 MiB, read by a new
// store on their folder: the time should grow in proportion to the line's length (libical's own
// string reader made it grow with its square).

#include "platform/calendar/FileCalendarStore.h"
#include "platform/foundation/Paths.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void BM_ReadOneLongLine(benchmark::State& state) {
    const std::string folder = Paths::temporary() + "/" + std::to_string(state.range(0));
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder + "/long.ics", std::ios::binary);
        out << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:long\r\n"
               "DTSTAMP:20240101T000000Z\r\nDTSTART:20240501T090000Z\r\nDESCRIPTION:"
            << std::string(std::size_t(state.range(0)) << 20, 'x') << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }
    for (auto _ : state) {
        FileCalendarStore store(folder);
        if (store.calendars().size() != 1) state.SkipWithError("the file was not read");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadOneLongLine)
    ->RangeMultiplier(2)
    ->Range(1, 16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

} // namespace
