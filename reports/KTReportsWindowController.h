#pragma once

#include "controls/HelpPopover.h"
#include "controls/ZKDatePickerViewDelegate.h"
#include "controls/ZKPopUpViewDataSource.h"
#include "controls/ZKPopUpViewDelegate.h"
#include "platform/foundation/Scheduler.h"
#include "reports/KTBarChartViewDataSource.h"
#include "reports/KTBarChartViewDelegate.h"
#include "reports/KTBaseWindowController.h"
#include "reports/KTGraphTypeControlDelegate.h"
#include "reports/KTPieChartViewDataSource.h"
#include "reports/KTTaskPomodoroListDataSource.h"
#include "reports/data/KTReportData.h"
#include "screens/logic/HVFilterControllerDataSource.h"

#include <QPointer>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Brisktoggle;
class GUBackView;
class HVFilterController;
class KTBarChartView;
class KTGraphTypeControl;
class KTLegendView;
class KTPieChartView;
class KTTaskPomodoroList;
class QLabel;
class QPushButton;
class ZKColorView;
class ZKDatePickerView;
class ZKPopUpView;

// The reports window: the task and period pop-ups with the period's two ends, the units switch, the
// chart switch and the tag filter over five statistics and the bar or pie chart. It owns the report
// model and remembers the user's choices in the standard defaults ("reports_task",
// "reports_period_idx", "reports_period_start", "reports_period_end", "reports_units_intervals"; the
// chart type is never stored). updateFromModel takes a preset period again as it is now (a custom
// one stays as the user set it) and rebuilds only when the tasks, records, goal or shown period
// changed, keeping the pan and an open bar popover.
class KTReportsWindowController : public KTBaseWindowController,
                                  private KTReportDataDelegate,
                                  private ZKPopUpViewDataSource,
                                  private ZKPopUpViewDelegate,
                                  private ZKDatePickerViewDelegate,
                                  private KTGraphTypeControlDelegate,
                                  private KTBarChartViewDataSource,
                                  private KTBarChartViewDelegate,
                                  private KTPieChartViewDataSource,
                                  private KTTaskPomodoroListDataSource,
                                  private HVFilterControllerDataSource {
    Q_OBJECT

  public:
    static constexpr int kDetailsHeightAllTasks = 140, kDetailsHeightOneTask = 118;
    static constexpr QSize kPreferredSize{980, 720};

    // The help's delay runs on `scheduler`.
    KTReportsWindowController(KTBaseWindowControllerDataSource& dataSource, Scheduler& scheduler,
                              QWidget* parent = nullptr);
    ~KTReportsWindowController() override;

    // Rebuilds what a change of the model changed, in steps posted on the scheduler one by one.
    void updateFromModel() override;
    // Refreshes everything from the model; with keepPan the bars stay where they were dragged.
    void showChanges(bool keepPan = false);

    KTReportData& model() { return model_; }
    ZKPopUpView* tasksPopUpView() const { return tasksPopUpView_; }
    ZKPopUpView* popUpView() const { return popUpView_; }
    ZKDatePickerView* startDateView() const { return startDateView_; }
    ZKDatePickerView* endDateView() const { return endDateView_; }
    Brisktoggle* intervalsHoursSwitch() const { return intervalsHoursSwitch_; }
    GUBackView* segContainer() const { return segContainer_; }
    KTGraphTypeControl* control() const { return control_; }
    KTBarChartView* barChartView() const { return barChartView_; }
    KTPieChartView* pieChartView() const { return pieChartView_; }
    KTLegendView* legendView() const { return legendView_; }
    QLabel* noActionField() const { return noActionField_; }
    QWidget* reportsSettingsView() const { return reportsSettingsView_; }
    QWidget* tagsFilterBackView() const { return tagsFilterBackView_; }
    QPushButton* estimationErrorHelpButton() const { return estimationErrorHelpButton_; }
    // The five values: work intervals, completed tasks, total duration, skipped, estimation error.
    QStringList statistics() const;
    QWidget* helpPopover() const { return estimationErrorHelp_ ? estimationErrorHelp_->popover() : nullptr; }
    QWidget* popover() const { return popover_; }
    // The list in the open bar popover, if any.
    KTTaskPomodoroList* pomodoroList() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // showChanges in steps, each short enough for one turn of the loop at the scale to design for:
    // the statistics (three steps, the period's fields with the last), the chart with the open bar
    // list, the pop-ups with the tag filter.
    std::vector<std::function<void()>> refreshSteps(bool keepPan);
    // Runs the steps a turn of the loop each, until a refresh comes first.
    void runInTurns(std::shared_ptr<std::deque<std::function<void()>>> steps);
    void showChart(bool keepPan);
    void showMenus();
    void buildViews();
    void applyAppearance();
    // The named colours, again on every change of appearance.
    void applyColors();
    QWidget* buildSettingsArea();
    QWidget* buildStatistics();
    QWidget* buildChartArea();
    void layoutChartArea();
    void addTagsFilterControl();
    void showHideTagsFilterControl();
    void updateDetailsHeight();
    void saveReportsSettings();
    void restoreReportsSettings();
    void restoreSelectedTask();
    void restoreReportsPeriod();
    void restoreReportsUnits();
    // A custom period covers whole days: one made from a period running to now ends with the day
    // its end field shows. The step is the caller's to update.
    void takeWholeDays();
    void switchReportUnits();
    void showBarDetails(QPointF pointInChart);
    // What a rebuild depends on besides the settings the window itself changes.
    struct Seen {
        const KTTasksList* list = nullptr;
        std::uint64_t changeCount = 0;
        // The task menu's default task, which a sync may hide without touching the tasks.
        bool defaultTaskHidden = false;
        std::uint64_t intervalMinutes = 0, intervalsPerDay = 0;
        // A period that runs to now grows by the second, yet shows more only through new records
        // (the change count) or a new day (a new bar, the end field, maybe a longer step): its start
        // and the end of today tell. Today ends at the next midnight, and at a midnight itself still
        // ends there, as a period ending that instant shows no day after it.
        double periodStart = 0, endOfToday = 0;
        bool operator==(const Seen&) const = default;
    };
    Seen seenNow();

    // KTReportDataDelegate
    void reportDataDidUpdate(KTReportData& data) override;
    // ZKPopUpViewDataSource, ZKPopUpViewDelegate
    qint64 numberElementsforPopUpView(ZKPopUpView* view) override;
    QString popUpViewElementWithIndex(ZKPopUpView* view, qint64 index) override;
    std::optional<bool> popUpViewCanStartEditing(ZKPopUpView*) override { return false; }
    std::optional<bool> popUpViewNeedShowTextField(ZKPopUpView*) override { return false; }
    void popUpViewDidSelectElementWithIndex(ZKPopUpView* view, qint64 index) override;
    // ZKDatePickerViewDelegate
    void datePickerViewChangeToDate(ZKDatePickerView* view, double date) override;
    // KTGraphTypeControlDelegate
    void graghTypeControlDidChangeSelectedTab(std::int64_t tab) override;
    // KTBarChartViewDataSource, KTBarChartViewDelegate
    long numberOfRecords() const override;
    long countDay() const override;
    double numberForPlotRecordIndex(long index) const override;
    QString dateStringForRecord(long index) const override;
    double maxValueForAxe(int axis) const override;
    QString titleForAxe(int axis) const override;
    double goalValue() const override;
    void barchartViewSelectChartWithIndexAtPoint(KTBarChartView& view, long index, QPointF point) override;
    // KTPieChartViewDataSource
    long numberOfRecords(const KTPieChartView& view) const override;
    QColor pieChartViewColorForRecordIndex(const KTPieChartView& view, long index) const override;
    // KTTaskPomodoroListDataSource
    std::int64_t countTaskInPomodoroList(const KTTaskPomodoroList& list) override;
    QString titleTaskAtIndex(const KTTaskPomodoroList& list, std::int64_t row) override;
    std::int64_t countPomodoroForTaskAtIndex(const KTTaskPomodoroList& list, std::int64_t row) override;
    std::int64_t pomodorosDurationForTaskAtIndex(const KTTaskPomodoroList& list, std::int64_t row) override;
    std::int64_t totalpomodorosCount(const KTTaskPomodoroList& list) override;
    std::int64_t totalpomodorosDuration(const KTTaskPomodoroList& list) override;
    // HVFilterControllerDataSource
    std::shared_ptr<HVMutableTagsContainerProtocol> filterControllerGetFilter() override;

    Scheduler& scheduler_;
    KTReportData model_;
    // Keeps the list the model reads alive until the next look.
    std::shared_ptr<KTTasksList> list_;
    std::optional<Seen> seen_;
    // The first bar's start and the step of the bars the chart shows.
    std::optional<std::pair<double, std::int64_t>> barsShown_;
    // Counts the refreshes: the steps still to come of one are dropped once another starts.
    std::uint64_t refreshes_ = 0;
    QStringList titleArray_;
    // The tasks the task menu lists after "All tasks", as of the last refresh: an open list draws
    // its rows late, and a choice acts on the task its row showed.
    KTFilteredTaskContainer::TasksArray menuTasks_;
    bool isRestoringSettings_ = false;

    ZKPopUpView* tasksPopUpView_ = nullptr;
    ZKPopUpView* popUpView_ = nullptr;
    ZKDatePickerView* startDateView_ = nullptr;
    ZKDatePickerView* endDateView_ = nullptr;
    Brisktoggle* intervalsHoursSwitch_ = nullptr;
    GUBackView* segContainer_ = nullptr;
    KTGraphTypeControl* control_ = nullptr;
    QWidget* reportsSettingsView_ = nullptr;
    QWidget* tagsFilterBackView_ = nullptr;
    QLabel* tagsField_ = nullptr;
    HVFilterController* tagsFilterController_ = nullptr;
    QList<GUBackView*> separators_;
    QList<QLabel*> settingsCaptions_;
    ZKColorView* colorView_ = nullptr;
    QList<QLabel*> statisticsCaptions_;
    QList<QLabel*> statisticsValues_;
    QPushButton* estimationErrorHelpButton_ = nullptr;
    GUBackView* graphBackView_ = nullptr;
    KTBarChartView* barChartView_ = nullptr;
    KTPieChartView* pieChartView_ = nullptr;
    KTLegendView* legendView_ = nullptr;
    QLabel* noActionField_ = nullptr;
    HelpPopover* estimationErrorHelp_ = nullptr;
    QPointer<QWidget> popover_;
    QPointer<KTTaskPomodoroList> pomodoroList_;
};
