#include "reports/data/ReportRecords.h"

#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"

#include <algorithm>

namespace ReportRecords {

const Records& ofTask(const KTTasksList& list, const KTTask& task) {
    static const Records none;
    const auto& byTask = list.pomodorosContainer()->pomodorosArrayByTaskIdDictionary();
    const auto found = byTask.find(task.ID());
    return found == byTask.end() ? none : found->second;
}

Positions startedIn(const Records& records, double start, double end) {
    const auto startsBefore = [](double time) {
        return [time](const std::shared_ptr<KTPomodoro>& record) { return record->startTimeStamp() < time; };
    };
    const auto first = std::partition_point(records.begin(), records.end(), startsBefore(start));
    const auto last = std::partition_point(first, records.end(), startsBefore(end));
    return {std::size_t(first - records.begin()), std::size_t(last - records.begin())};
}

std::uint64_t addWholeSeconds(std::uint64_t sum, double seconds) {
    const double total = double(sum) + seconds;
    if (!(total > 0)) return 0;
    if (total >= 18446744073709551616.0) return UINT64_MAX;
    return std::uint64_t(total);
}

Sums completedIn(const Records& records, double start, double end) {
    Sums sums;
    const Positions at = startedIn(records, start, end);
    for (std::size_t i = at.first; i < at.last; ++i) {
        const double length = records[i]->commonTimeInterval();
        ++sums.count;
        sums.seconds = addWholeSeconds(sums.seconds, length);
        sums.work += length;
    }
    return sums;
}

} // namespace ReportRecords
