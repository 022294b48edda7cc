#pragma once

#include "platform/foundation/UserDefaults.h"
#include "reports/KTBarChartView.h"
#include "reports/KTBaseWindowController.h"
#include "reports/KTReportsWindowController.h"
#include "tests/reports/data/ReportFixture.h"
#include "tests/support/PinnedCalendar.h"

// The reports window's data source over a fixture tree in Berlin, the clock on Tuesday 14 November
// 2023, 23:13: "Write" with work on Monday and Tuesday, "<b>Read</b>" on Tuesday, a goal of 8. The
// window's stored choices start cleared.
class ReportsWindowFixture : public ReportFixture, public KTBaseWindowControllerDataSource {
  public:
    static constexpr const char* kKeys[] = {"reports_task", "reports_period_idx", "reports_period_start",
                                            "reports_period_end", "reports_units_intervals"};

    ReportsWindowFixture() {
        for (const char* key : kKeys) defaults().removeObjectForKey(key);
        settings->setPomodorosPerDay(8);
        write = addTask("Write");
        read = addTask("<b>Read</b>");
        record(*write, at("2023-11-13 10:00:00"));
        record(*write, at("2023-11-14 09:00:00"), 3599);
        record(*read, at("2023-11-14 11:00:00"));
    }

    std::shared_ptr<KTTasksList> tasksList() override { return list; }
    KTAppSettings* appSettings() override { return settings.get(); }

    static UserDefaults& defaults() { return UserDefaults::standard(); }
    // High in the bar's column, over the bar's tip; in the bar chart's coordinates.
    static QPointF barPoint(KTReportsWindowController& window, std::size_t index) {
        const ChartGeometry::BarChart chart = window.barChartView()->geometry();
        const ChartGeometry::Rect bar = chart.barRect(index, 0);
        return QPointF(bar.x + bar.width / 2, chart.plotArea().y + 5);
    }

    PinnedCalendar pinned{"Europe/Berlin", 2, "en_US"};
    std::shared_ptr<KTTask> write, read;
};
