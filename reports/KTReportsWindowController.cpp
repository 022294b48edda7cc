/*
 * Runs the reports window: it builds the controls, passes each choice to the report model and
 * copies the model's results into the statistics, charts and menus. A choice changes the model and
 * ends in showChanges, which refreshes everything at once. updateFromModel compares a snapshot of
 * the inputs with the last one and, where they differ, runs the same refresh steps one scheduler
 * turn at a time. Both raise refreshes_, which makes steps queued earlier give up. The window also
 * serves as data source and delegate for its charts, pop-ups, date fields and bar details.
 */
#include "reports/KTReportsWindowController.h"

#include "controls/Brisktoggle.h"
#include "controls/GUBackView.h"
#include "controls/ScreenFit.h"
#include "controls/ZKColorView.h"
#include "controls/ZKDatePickerView.h"
#include "controls/ZKPopUpView.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/PlainToolTip.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/UserDefaults.h"
#include "reports/KTBarChartView.h"
#include "reports/KTGraphTypeControl.h"
#include "reports/KTLegendView.h"
#include "reports/KTPieChartView.h"
#include "reports/KTTaskPomodoroList.h"
#include "reports/ReportColors.h"
#include "reports/data/ReportBars.h"
#include "screens/HVFilterController.h"
#include "screens/HVTagsBackView.h"
#include "settings/KTAppSettings.h"
#include "tasks/HVFilterObject.h"
#include "tasks/KTTasksList.h"
#include "timer/KTPomodoro.h"
#include "util/CalendarHelpers.h"
#include "util/ZKDate.h"
#include "util/ZKHelpers.h"
#include "util/ZKNotFound.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// The keys the choices are stored under. Renaming one makes a choice stored earlier unreadable.
constexpr const char* kTaskKey = "reports_task";
constexpr const char* kPeriodIndexKey = "reports_period_idx";
constexpr const char* kPeriodStartKey = "reports_period_start";
constexpr const char* kPeriodEndKey = "reports_period_end";
constexpr const char* kUnitsKey = "reports_units_intervals";
// Places in titleArray_, which are also the indexes the model's setTimeIntervalWithIndex takes: 0
// is "Custom", 3 "This week" and 8 "All data". Reordering the titles means changing these too.
constexpr qint64 kThisWeek = 3;
constexpr qint64 kAllData = 8;

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format and would read text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setPaletteColor(label, QPalette::WindowText, color);
    return label;
}

QFont helvetica(double size) {
    return namedFont(QStringLiteral("HelveticaNeue"), size);
}

// The translation table names its own language: the text it holds for this key is compared, not
// the system's locale.
bool isRussianLocalization() {
    return localized("UILangCheck") == QLatin1String("Russian");
}

// The day the end field shows: the last day the period runs into (today for one running to now).
double lastDayOf(const ZKTimeInterval& period) {
    const double end = period.endTimeStamp();
    // A period ends where the day after its last one begins, so one second is taken off to land
    // inside the last day. A period whose end is not after its start simply shows the day of that
    // end.
    return CalendarHelpers::dateWithNoTime(end > period.startTimeStamp() ? ReportBars::wholeDaysEnd(end) - 1 : end);
}

} // namespace

// The order of the calls matters. The model has its list before the views are built, the views
// exist before they are coloured, and the default week is set before the stored choices are read,
// so that it stays where nothing is stored. showChanges comes last, as it needs all the views and
// the tag filter controller.
KTReportsWindowController::KTReportsWindowController(KTBaseWindowControllerDataSource& dataSource,
                                                     Scheduler& scheduler, QWidget* parent)
    : KTBaseWindowController(dataSource, parent), scheduler_(scheduler) {
    model_.setDelegate(this);
    // The model is handed a plain pointer, so list_ holds a share of the list to keep it alive
    // meanwhile.
    list_ = tasksList();
    model_.setList(list_.get());
    for (const char* title : {"Custom", "Today", "Yesterday", "This week", "Previous week", "This month",
                              "Previous month", "This year", "All data"})
        titleArray_.append(localized(title));
    buildViews();
    applyAppearance();
    model_.setTimeIntervalWithIndex(kThisWeek);
    addTagsFilterControl();
    restoreReportsSettings();
    showChanges();
}

KTReportsWindowController::~KTReportsWindowController() {
    // The controller is a child widget and is deleted by the base class after this destructor has
    // run. It must not be left with a data source whose own part is already gone.
    if (tagsFilterController_) tagsFilterController_->setDataSource(nullptr);
    model_.setDelegate(nullptr);
}

// ---- Views ------------------------------------------------------------------------------------

void KTReportsWindowController::buildViews() {
    setWindowTitle(localized("Reports"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each line is kept in separators_ so that applyColors can colour it again when the appearance
    // changes.
    auto separator = [this] {
        auto* line = new GUBackView(this);
        line->setFixedHeight(1);
        separators_.append(line);
        return line;
    };
    layout->addWidget(buildSettingsArea());
    layout->addWidget(separator());
    layout->addWidget(buildStatistics());
    layout->addWidget(separator());
    // Only the chart area has a stretch, so it takes all the height the window gains.
    layout->addWidget(buildChartArea(), 1);
    // The layout keeps the window from getting smaller than its rows need; this is the size it
    // opens at where the screen has room.
    resize(kPreferredSize);
}

QWidget* KTReportsWindowController::buildSettingsArea() {
    reportsSettingsView_ = new QWidget(this);
    reportsSettingsView_->setAutoFillBackground(true);
    auto* grid = new QGridLayout(reportsSettingsView_);
    grid->setContentsMargins(16, 10, 16, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    const QFont captionFont = helvetica(14);
    auto caption = [&](const char* text) {
        // The label starts as a child of the window; adding it to the grid moves it into the
        // settings area. It gets no colour here, because applyColors sets one for everything in
        // settingsCaptions_.
        QLabel* label = plainLabel(localized(text), captionFont, {}, this);
        settingsCaptions_.append(label);
        return label;
    };

    tasksPopUpView_ = new ZKPopUpView(reportsSettingsView_);
    popUpView_ = new ZKPopUpView(reportsSettingsView_);
    startDateView_ = new ZKDatePickerView(reportsSettingsView_);
    endDateView_ = new ZKDatePickerView(reportsSettingsView_);
    for (ZKPopUpView* popUp : {tasksPopUpView_, popUpView_}) {
        popUp->setFixedSize(200, 28);
        popUp->setDataSource(this);
        popUp->setDelegate(this);
    }
    for (ZKDatePickerView* field : {startDateView_, endDateView_}) {
        field->setFixedSize(200, 28);
        field->setDelegate(this);
    }
    intervalsHoursSwitch_ = new Brisktoggle(reportsSettingsView_);
    connect(intervalsHoursSwitch_, &Brisktoggle::clicked, this, [this] { switchReportUnits(); });
    segContainer_ = new GUBackView(reportsSettingsView_);
    segContainer_->setFixedSize(KTGraphTypeControl::kWidth, KTGraphTypeControl::kHeight);
    control_ = new KTGraphTypeControl(segContainer_);
    control_->setDelegate(this);
    // Set without notifying: a notification would start a refresh while the statistics and charts
    // are not yet built.
    control_->selectTab(model_.type());

    grid->addWidget(caption("Task"), 0, 0);
    grid->addWidget(tasksPopUpView_, 0, 1);
    grid->addWidget(caption("Period"), 1, 0);
    grid->addWidget(popUpView_, 1, 1);
    grid->addWidget(caption("Units"), 2, 0);
    auto* units = new QHBoxLayout;
    units->addWidget(intervalsHoursSwitch_);
    units->addStretch();
    units->addWidget(segContainer_);
    // The switch's two labels need more room than a pop-up's column.
    grid->addLayout(units, 2, 1, 1, 3);
    grid->addWidget(caption("Start date"), 0, 2);
    grid->addWidget(startDateView_, 0, 3);
    grid->addWidget(caption("End date"), 1, 2);
    grid->addWidget(endDateView_, 1, 3);
    tagsField_ = caption("Tags");
    grid->addWidget(tagsField_, 0, 4, Qt::AlignTop);
    tagsFilterBackView_ = new QWidget(reportsSettingsView_);
    tagsFilterBackView_->setFixedWidth(180);
    grid->addWidget(tagsFilterBackView_, 0, 5, 3, 1);
    // Column 6 is empty and takes the spare width, which keeps the fields together on the left.
    grid->setColumnStretch(6, 1);
    return reportsSettingsView_;
}

QWidget* KTReportsWindowController::buildStatistics() {
    colorView_ = new ZKColorView(this);
    colorView_->setFixedHeight(78);
    auto* grid = new QGridLayout(colorView_);
    grid->setContentsMargins(16, 8, 16, 8);
    const QFont captionFont = isRussianLocalization() ? helvetica(14) : namedFont(QStringLiteral("HelveticaNeue-Light"), 18);
    int column = 0;
    // The order of these titles fixes the places in statisticsValues_. refreshSteps writes to them
    // by number, so 0 is the work intervals and 4 the estimation error; the two must change
    // together.
    for (const char* title : {"Work intervals", "Completed tasks", "Total Duration", "Skipped work intervals",
                              "Estimation error"}) {
        QLabel* captionLabel = plainLabel(localized(title), captionFont, {}, colorView_);
        QLabel* value = plainLabel({}, helvetica(22), {}, colorView_);
        statisticsCaptions_.append(captionLabel);
        statisticsValues_.append(value);
        grid->addWidget(captionLabel, 0, column, Qt::AlignHCenter);
        grid->addWidget(value, 1, column, Qt::AlignHCenter);
        ++column;
    }
    estimationErrorHelpButton_ = new QPushButton(QStringLiteral("?"), colorView_);
    estimationErrorHelpButton_->setFixedSize(18, 18);
    estimationErrorHelpButton_->setFlat(true);
    estimationErrorHelp_ = new HelpPopover(
        *estimationErrorHelpButton_,
        localized("The difference between actual and estimated number of completed intervals for tasks "
                  "completed within the specified period"),
        scheduler_);
    // After the loop column is 5, one past the last title, so the help button stands to the right
    // of "Estimation error".
    grid->addWidget(estimationErrorHelpButton_, 0, column, Qt::AlignLeft | Qt::AlignVCenter);
    return colorView_;
}

QWidget* KTReportsWindowController::buildChartArea() {
    graphBackView_ = new GUBackView(this);
    graphBackView_->setMinimumSize(760, 400);
    barChartView_ = new KTBarChartView(graphBackView_);
    barChartView_->setDataSource(this);
    barChartView_->setDelegate(this);
    pieChartView_ = new KTPieChartView(graphBackView_);
    pieChartView_->setDataSource(this);
    legendView_ = new KTLegendView(graphBackView_);
    noActionField_ = plainLabel(localized("There are no completed intervals for the selected period"), helvetica(16),
                                {}, graphBackView_);
    noActionField_->setAlignment(Qt::AlignCenter);
    // The chart area has no layout. Its children overlap and are placed by layoutChartArea, which
    // runs when eventFilter sees this view resized.
    graphBackView_->installEventFilter(this);
    return graphBackView_;
}

void KTReportsWindowController::layoutChartArea() {
    const QRect area = graphBackView_->rect();
    barChartView_->setGeometry(area.adjusted(10, 16, -10, -10));
    pieChartView_->setGeometry(area);
    // The legend takes the right part of the area: at a width of 1000 it starts at about 560 and
    // is about 420 wide, leaving some 20 free. Its height leaves 30 above and 10 below.
    legendView_->setGeometry(int(area.width() * 0.56), 30, int(area.width() * 0.42), area.height() - 40);
    noActionField_->setGeometry(area);
}

void KTReportsWindowController::applyAppearance() {
    applyColors();
    for (ZKPopUpView* popUp : {tasksPopUpView_, popUpView_}) {
        popUp->setFont(helvetica(16));
        popUp->setBackGroundColor(Qt::transparent);
        popUp->setIgnoreTriangleWhenAlign(true);
        popUp->setTextAligmant(Qt::AlignHCenter);
        popUp->setTitleOffset(QPointF(0, -4));
    }
    tasksPopUpView_->setIndexOfSelectElement(0);
    // Must name the same period as the constructor gives the model, because updateFromModel later
    // takes the period from this pop-up and sets it in the model.
    popUpView_->setIndexOfSelectElement(kThisWeek);
    for (ZKDatePickerView* field : {startDateView_, endDateView_}) {
        field->setFont(helvetica(16));
        field->setTopContentOffset(3);
        field->setPopoverPreferredEdge(ZKDatePickerView::MinYEdge);
    }
    BrisktoggleCell& cell = intervalsHoursSwitch_->cell();
    cell.setBrisktoggleColors(1);
    cell.setOnOffSwitchCustomOnColor(whiteColor(0.9), whiteColor(0.9));
    cell.setOnSwitchLabel(localized("Reports in Intervals"));
    cell.setOffSwitchLabel(localized("Reports in Hours"));
    intervalsHoursSwitch_->setToolTip(plainToolTip(localized("Select report units")));
    intervalsHoursSwitch_->setFixedSize(320, 26);
    // applyColors alone is not enough here: the pie and the legend store their colours when they
    // are built, so they have to be built again. The pan is kept, as the data is the same. Passing
    // this as context ends the connection with the window.
    connect(&Appearance::instance(), &Appearance::changed, this, [this] {
        applyColors();
        showChanges(true);
    });
}

void KTReportsWindowController::applyColors() {
    const QColor mainBack = colorNamed("main_back_color", Qt::white);
    setPaletteColor(reportsSettingsView_, QPalette::Window, mainBack);
    for (GUBackView* line : separators_) line->setBackColor(colorNamed("reports_separator_color", colorWithHEX(0xD7D7D7)));
    for (QLabel* label : settingsCaptions_)
        setPaletteColor(label, QPalette::WindowText, colorNamed("reports_label_color", whiteColor(0.57)));
    const QColor statisticsBack = colorNamed("reports_statistics_back_color", colorWithHEX(0xF9F8F8));
    colorView_->setBackgroundColor(statisticsBack);
    segContainer_->setBackColor(statisticsBack);
    graphBackView_->setBackColor(colorNamed("reprots_chart_back_color", Qt::white));
    const QColor statisticsLabel = colorNamed("reports_statistics_label_color", colorWithHEX(0x979797));
    for (QLabel* label : statisticsCaptions_) setPaletteColor(label, QPalette::WindowText, statisticsLabel);
    setPaletteColor(noActionField_, QPalette::WindowText, statisticsLabel);
    for (QLabel* label : statisticsValues_)
        setPaletteColor(label, QPalette::WindowText, colorNamed("reports_statistics_value_color", colorWithHEX(0x6DC4AC)));
    const QColor border = colorNamed("reports_controls_border_color", whiteColor(0.7));
    const QColor text = colorNamed("reports_text_color", whiteColor(0.52));
    for (ZKPopUpView* popUp : {tasksPopUpView_, popUpView_}) {
        popUp->setTintColor(border);
        popUp->setTextColor(text);
    }
    for (ZKDatePickerView* field : {startDateView_, endDateView_}) {
        field->setTextColor(text);
        field->setBorderColor(border);
        field->setBackgroundColor(mainBack);
    }
    // The first call comes from applyAppearance, before the controller exists.
    // addTagsFilterControl calls applyColors again once it has made it.
    if (tagsFilterController_) {
        tagsFilterController_->setTagsTextColor(colorNamed("reports_tags_text_color", whiteColor(0.51)));
        tagsFilterController_->setTagsButtonsTextColor(colorNamed("reports_tags_buttons_text_color", whiteColor(0.46)));
    }
    // The charts and the switch take their colours as they paint.
    barChartView_->update();
    control_->update();
}

// ---- Refresh ----------------------------------------------------------------------------------

QStringList KTReportsWindowController::statistics() const {
    // Reads the labels back, so the result is what the window shows, in column order. While a
    // rebuild runs in turns, some values may be newer than others.
    QStringList values;
    for (const QLabel* label : statisticsValues_) values.append(label->text());
    return values;
}

// Runs all the steps before it returns, so the window matches the model afterwards. With keepPan
// the bar chart holds its place where showChart finds the same bars.
void KTReportsWindowController::showChanges(bool keepPan) {
    // A rebuild still under way was asked for before this one: its steps to come are dropped.
    ++refreshes_;
    for (const auto& step : refreshSteps(keepPan)) step();
    // Taken after the steps, so that the next updateFromModel compares with what has just been
    // shown and does not rebuild for a change already on screen.
    seen_ = seenNow();
}

// The whole refresh cut into pieces, used by showChanges in one go and by runInTurns one at a
// time. Each piece reads the model anew when it runs. They hold a plain this, so whoever runs them
// must know the window still exists.
std::vector<std::function<void()>> KTReportsWindowController::refreshSteps(bool keepPan) {
    return {
        [this] {
            // State 3 feeds the "Work intervals" column; state 4, further down, feeds "Skipped
            // work intervals".
            statisticsValues_[0]->setText(QString::number(model_.totalPomodoroCountWithCompletionState(3)));
            statisticsValues_[1]->setText(QString::number(model_.countComplitionTasks()));
            statisticsValues_[2]->setText(QString::fromStdString(durationToString("[:]", model_.totalDuration())));
        },
        [this] { statisticsValues_[3]->setText(QString::number(model_.totalPomodoroCountWithCompletionState(4))); },
        [this] {
            statisticsValues_[4]->setText(QStringLiteral("%1%").arg(model_.estimationAccuracyForSelectedPeriod()));
            if (const ZKTimeIntervalPtr& period = model_.reportTimeInterval()) {
                // The fields follow the model's period here, so a preset chosen in the pop-up
                // shows its dates as well.
                startDateView_->setDate(period->startTimeStamp());
                endDateView_->setDate(lastDayOf(*period));
            }
        },
        [this, keepPan] { showChart(keepPan); },
        [this] { showMenus(); },
    };
}

void KTReportsWindowController::runInTurns(std::shared_ptr<std::deque<std::function<void()>>> steps) {
    // Each turn runs one step and posts the next. The QPointer notices a window deleted meanwhile,
    // and the number notices a newer refresh: if it was 7 when the step was posted and a choice
    // makes it 8, this step and those behind it are dropped. The queue is shared, so it lives on
    // from turn to turn.
    scheduler_.post([self = QPointer(this), steps, refresh = refreshes_] {
        if (!self || self->refreshes_ != refresh) return;
        steps->front()();
        steps->pop_front();
        if (!steps->empty()) self->runInTurns(steps);
    });
}

void KTReportsWindowController::showChart(bool keepPan) {
    const bool allTasks = model_.indexOfSelectedTask() == 0;
    // Bars or pie can be switched only while all tasks are chosen, which is place 0 in the task
    // menu.
    segContainer_->setVisible(allTasks);
    const bool bars = model_.type() == 0;
    barChartView_->setVisible(bars);
    pieChartView_->setVisible(!bars);
    legendView_->setVisible(!bars);
    // The pan is a place among the bars: it holds only over the same bars (a new step or first bar,
    // as midnight may bring, gives others).
    const ZKTimeIntervalPtr& period = model_.reportTimeInterval();
    const std::pair<double, std::int64_t> barsShown{period ? period->startTimeStamp() : 0, model_.stepType()};
    // exchange stores the new pair and returns the old one, so this compares the bars of the last
    // refresh with those of this one. A period that only runs on to a later end keeps its start
    // and step, and so keeps the pan; another start or step counts as new bars.
    const bool sameBars = std::exchange(barsShown_, barsShown) == barsShown;
    // The flags are copied into the block, so it does not lean on this call's locals.
    model_.generateDataWithComplitionBlock([this, bars, keepPan, sameBars](bool) {
        if (bars) {
            noActionField_->hide();
            keepPan && sameBars ? barChartView_->reloadHost() : barChartView_->configureHost();
        } else {
            // The notice belongs to the pie alone: an empty period still has its bars drawn, while
            // a pie without slices would leave the area blank.
            noActionField_->setVisible(model_.numberOfPieObjects() == 0);
            pieChartView_->configurateHost();
            legendView_->setPieObjects(model_.pieChardObjects(), model_.reportInIntervals());
        }
    });
    if (pomodoroList_) {
        // An open details list describes one selected bar. The model renews that selection from
        // the new data first, and then the list reads it.
        model_.refreshSelectedTimeInterval();
        pomodoroList_->refresh();
    }
}

void KTReportsWindowController::showMenus() {
    // The chosen task's place in the menu moves as tasks come and go.
    const auto& tasks = model_.allTaskArray();
    // menuTaskCount also counts the row for all tasks, hence the - 1: a count of 5 copies four
    // tasks. The copy records which task each row stands for, so that a later choice can be traced
    // to its task even if the model's order has changed since.
    menuTasks_.assign(tasks.begin(), tasks.begin() + std::ptrdiff_t(model_.menuTaskCount() - 1));
    tasksPopUpView_->setIndexOfSelectElement(qint64(model_.indexOfSelectedTask()));
    tasksPopUpView_->updateContent();
    popUpView_->updateContent();
    showHideTagsFilterControl();
    tagsFilterController_->update();
    updateDetailsHeight();
}

KTReportsWindowController::Seen KTReportsWindowController::seenNow() {
    // Collects the inputs whose change calls for a rebuild: the list and its data, the hidden
    // default task, the period's start, two settings and the end of the current day, which differs
    // after midnight. Anything new that the reports depend on has to be added here, or
    // updateFromModel will not notice it.
    Seen seen{model_.list(), model_.dataChangeCount(), model_.list() && model_.list()->defaultTaskIsHidden(), 0, 0, 0,
              ReportBars::wholeDaysEnd(ZKDate::date())};
    // Only the start is recorded. The end of a period running to now moves with the clock, and
    // comparing it would make nearly every check find a difference.
    if (const ZKTimeIntervalPtr& period = model_.reportTimeInterval())
        seen.periodStart = period->startTimeStamp();
    if (const KTAppSettings* appSettings = settings()) {
        seen.intervalMinutes = appSettings->pomodoroLenghtSelected();
        seen.intervalsPerDay = appSettings->pomodorosPerDay();
    }
    return seen;
}

// Brings the window up to date with changes made elsewhere. It returns at the comparison with
// seen_ when nothing relevant changed, so repeated calls do not rebuild the charts.
void KTReportsWindowController::updateFromModel() {
    const std::shared_ptr<KTTasksList> list = tasksList();
    if (list != list_) {
        list_ = list;
        model_.setList(list_.get());
    }
    // A chosen task that is gone from the menu leaves all tasks chosen, as if the user chose them;
    // also when a refresh since it went (a choice, the units) took the tasks as seen.
    if (model_.selectedTaskID() && model_.indexOfSelectedTask() == 0)
        return popUpViewDidSelectElementWithIndex(tasksPopUpView_, 0);
    // A preset period is that period as of now: the clock moves "Today" to the next day and runs
    // "This year" on to the present. "All data" reads every record, so it is taken again only for a
    // rebuild (its history may have grown, and it too runs to now).
    const qint64 period = popUpView_->indexOfSelectElement();
    // "Custom" is 0 and is left out, as its dates are the user's own and do not follow the clock.
    if (period > 0 && period < kAllData) model_.setTimeIntervalWithIndex(period);
    if (seen_ && *seen_ == seenNow()) return;
    if (period == kAllData) model_.setTimeIntervalWithIndex(kAllData);
    // At the scale to design for a whole rebuild holds the main thread too long at once: it runs a
    // step a turn of the loop, until a refresh comes first.
    ++refreshes_;
    // Recorded before the steps have run. Another call during the rebuild then finds nothing new
    // and lets it go on, while a real change differs from this snapshot and starts over.
    seen_ = seenNow();
    const auto steps = refreshSteps(true);
    runInTurns(std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end()));
}

// Data the model itself reports as changed is shown at once and not in turns.
void KTReportsWindowController::reportDataDidUpdate(KTReportData&) {
    if (popUpView_->indexOfSelectElement() == kAllData) model_.setTimeIntervalWithIndex(kAllData);
    showChanges();
}

// ---- Tag filter -------------------------------------------------------------------------------

void KTReportsWindowController::addTagsFilterControl() {
    // The controller is made once and stays hidden itself; the window uses only its tags view,
    // which is moved into the settings area below.
    if (!tagsFilterController_) {
        tagsFilterController_ = new HVFilterController(this);
        tagsFilterController_->hide();
        tagsFilterController_->setDataSource(this);
        tagsFilterController_->setTagsFont(helvetica(15));
        applyColors();
    }
    HVTagsBackView* tags = tagsFilterController_->tagsBackView();
    // Moving the view a second time would try to give tagsFilterBackView_ another layout, which Qt
    // refuses.
    if (tags->parentWidget() != tagsFilterBackView_) {
        tags->setParent(tagsFilterBackView_);
        auto* layout = new QVBoxLayout(tagsFilterBackView_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tags);
        // setParent hides a widget, so it must be shown again.
        tags->show();
    }
    tagsFilterController_->adjustTagsControl();
}

std::shared_ptr<HVMutableTagsContainerProtocol> KTReportsWindowController::filterControllerGetFilter() {
    return model_.sharedFilterObject();
}

void KTReportsWindowController::showHideTagsFilterControl() {
    const bool allTasks = model_.indexOfSelectedTask() == 0;
    tagsField_->setVisible(allTasks);
    tagsFilterBackView_->setVisible(allTasks);
}

void KTReportsWindowController::updateDetailsHeight() {
    reportsSettingsView_->setFixedHeight(model_.indexOfSelectedTask() == 0 ? kDetailsHeightAllTasks
                                                                           : kDetailsHeightOneTask);
}

// ---- Choices ----------------------------------------------------------------------------------

qint64 KTReportsWindowController::numberElementsforPopUpView(ZKPopUpView* view) {
    // The task menu has one row more than menuTasks_, for all tasks at the top: 12 tasks make 13
    // rows.
    return view == popUpView_ ? qint64(titleArray_.size()) : qint64(1 + menuTasks_.size());
}

QString KTReportsWindowController::popUpViewElementWithIndex(ZKPopUpView* view, qint64 index) {
    if (view == popUpView_) return index >= 0 && index < titleArray_.size() ? titleArray_[index] : QString();
    if (index == 0) return QString::fromStdString(model_.menuTitleTaskAtIndex(0));
    // Task rows count from 1, so the index may equal the size: with four tasks, row 4 is
    // menuTasks_[3] and row 5 gives an empty text.
    if (index < 0 || index > qint64(menuTasks_.size())) return {};
    return QString::fromStdString(KTReportData::menuTitleOfTask(*menuTasks_[std::size_t(index) - 1]));
}

void KTReportsWindowController::popUpViewDidSelectElementWithIndex(ZKPopUpView* view, qint64 index) {
    if (index < 0) return;
    if (view == popUpView_) {
        model_.setTimeIntervalWithIndex(index);
        if (index == 0) {
            // A custom period covers whole days, like those the date fields offer. Its length may
            // change by this, so the step of the bars is worked out after it.
            takeWholeDays();
            model_.updateStepValue();
        }
    } else {
        // Where the task its row showed is now; when it is gone, nothing is chosen.
        std::size_t at = 0;
        // The row is looked up in the copy made by showMenus and then by the task's ID in the
        // model, because the same row may stand for another task there by now.
        if (index > 0)
            at = index <= qint64(menuTasks_.size())
                     ? model_.menuIndexForTaskWithID(menuTasks_[std::size_t(index) - 1]->ID())
                     : ZKNotFound;
        // The refresh puts the menu back on the task the model still has chosen. Nothing is saved,
        // as no choice was made.
        if (at == ZKNotFound) return showChanges();
        // Set without notifying, since showChanges below refreshes anyway and a notification would
        // do the same work twice.
        if (at == 0) control_->selectTab(0);
        model_.showPreportForTaskAtIndex(at);
    }
    // Saved only now, because saveReportsSettings reads the choices back from the model and the
    // pop-up.
    saveReportsSettings();
    showChanges();
}

void KTReportsWindowController::datePickerViewChangeToDate(ZKDatePickerView* view, double date) {
    const ZKTimeIntervalPtr& period = model_.reportTimeInterval();
    if (!period) return;
    // A period that runs to now ends in the middle of a day. It is rounded up first, so the
    // comparisons below work with day boundaries.
    takeWholeDays();
    // The period takes whole days and ends where the day after its last one begins (also after a
    // clock change). The other end moves first where it would leave the period empty, so that
    // neither setter snaps an end to a second short of a day.
    const double day = CalendarHelpers::dateWithNoTime(date);
    const double nextDay = CalendarHelpers::firstMomentOfNextDayForDate(day);
    if (view == startDateView_) {
        // For a period from the 1st to the 7th the end is the start of the 8th. Moving the start
        // to the 10th would pass it, so the end goes to the start of the 11th first, which leaves
        // just the 10th.
        if (!(day < period->endTimeStamp())) period->setEndTimeStamp(nextDay);
        period->setStartTimeStamp(day);
    } else {
        // The mirror case: with a period that starts on the 10th, choosing the 5th as the end
        // moves the start to the 5th too, and the period is that one day.
        if (!(period->startTimeStamp() < nextDay)) period->setStartTimeStamp(day);
        period->setEndTimeStamp(nextDay);
    }
    model_.updateStepValue();
    // The period is now "Custom". Left on a preset, the pop-up would make the next updateFromModel
    // replace the dates just chosen.
    popUpView_->setIndexOfSelectElement(0);
    saveReportsSettings();
    showChanges();
}

void KTReportsWindowController::takeWholeDays() {
    const ZKTimeIntervalPtr& period = model_.reportTimeInterval();
    if (!period) return;
    // Moves only the end, up to the start of the day after the last one shown: a period ending
    // today at 15:20 then ends when tomorrow begins.
    period->setEndTimeStamp(CalendarHelpers::firstMomentOfNextDayForDate(lastDayOf(*period)));
}

void KTReportsWindowController::switchReportUnits() {
    // State 0 of the switch stands for intervals and the other for hours; restoreReportsUnits uses
    // the same mapping.
    model_.setReportInIntervals(intervalsHoursSwitch_->state() == 0);
    saveReportsSettings();
    showChanges();
}

void KTReportsWindowController::graghTypeControlDidChangeSelectedTab(std::int64_t tab) {
    // The kind of chart is not among the stored choices, so nothing is saved here.
    model_.setType(tab);
    showChanges();
}

// ---- Stored choices ---------------------------------------------------------------------------

void KTReportsWindowController::saveReportsSettings() {
    // While the choices are being restored, a save would write the current defaults over stored
    // values that have not been read yet.
    if (isRestoringSettings_) return;
    UserDefaults& defaults = UserDefaults::standard();
    // No ID or an empty one is stored as a missing key, which leaves all tasks chosen at the next
    // start.
    if (const auto id = model_.selectedTaskID(); id && !id->empty())
        defaults.setObjectForKey(Value(*id), kTaskKey);
    else
        defaults.removeObjectForKey(kTaskKey);
    const qint64 index = popUpView_->indexOfSelectElement();
    defaults.setIntegerForKey(index, kPeriodIndexKey);
    const ZKTimeIntervalPtr& period = model_.reportTimeInterval();
    // Dates are stored only for a custom period. A preset is worked out from the current time, so
    // dates left from an earlier custom period are removed.
    if (index == 0 && period) {
        defaults.setDoubleForKey(period->startTimeStamp(), kPeriodStartKey);
        defaults.setDoubleForKey(period->endTimeStamp(), kPeriodEndKey);
    } else {
        defaults.removeObjectForKey(kPeriodStartKey);
        defaults.removeObjectForKey(kPeriodEndKey);
    }
    defaults.setBoolForKey(model_.reportInIntervals(), kUnitsKey);
    defaults.synchronize();
}

void KTReportsWindowController::restoreReportsSettings() {
    // The restored choices only reach the controls and the model here; the constructor's
    // showChanges afterwards fills in the statistics and charts.
    isRestoringSettings_ = true;
    restoreSelectedTask();
    restoreReportsPeriod();
    restoreReportsUnits();
    isRestoringSettings_ = false;
}

void KTReportsWindowController::restoreSelectedTask() {
    const std::size_t index = model_.menuIndexForTaskWithID(UserDefaults::standard().stringForKey(kTaskKey));
    // A stored task that is no longer in the menu leaves the default choice in place.
    if (index == ZKNotFound) return;
    tasksPopUpView_->setIndexOfSelectElement(qint64(index));
    model_.showPreportForTaskAtIndex(index);
}

void KTReportsWindowController::restoreReportsPeriod() {
    const UserDefaults& defaults = UserDefaults::standard();
    // 0 is a valid choice, "Custom", so a key that was never stored is checked for by itself and
    // leaves the default week.
    if (defaults.objectForKey(kPeriodIndexKey).isNone()) return;
    const std::int64_t index = defaults.integerForKey(kPeriodIndexKey);
    // An index outside the known periods is ignored, as it would fit neither the pop-up nor the
    // model.
    if (index < 0 || index >= qint64(KTReportData::periodCount)) return;
    popUpView_->setIndexOfSelectElement(index);
    model_.setTimeIntervalWithIndex(index);
    // The presets are complete by now. "Custom" goes on only if both its ends are stored; with one
    // missing, the period the model has stays.
    if (index != 0 || defaults.objectForKey(kPeriodStartKey).isNone() || defaults.objectForKey(kPeriodEndKey).isNone())
        return;
    const double start = defaults.doubleForKey(kPeriodStartKey), end = defaults.doubleForKey(kPeriodEndKey);
    // A damaged file must not make a period no field offers (ages of bars, or none). The fields offer
    // whole days up to those "All data" can span: from 1970's first day to the latest possible
    // time's, in any zone.
    constexpr double day = 86400;
    // Written as a condition that must hold, so NaN is refused too: any comparison with it is
    // false. The day of slack below 0 is for zones ahead of UTC, where the first day of 1970
    // begins earlier; two hours ahead that is -7200.
    if (!(-day <= start && start < end && end <= KTPomodoro::kLatestPossibleTime + day)) return;
    const ZKTimeIntervalPtr& period = model_.reportTimeInterval();
    period->setStartTimeStamp(start);
    period->setEndTimeStamp(end);
    // The stored end may fall inside a day here, for instance after a change of time zone, so it
    // is rounded up to whole days again.
    takeWholeDays();
    model_.updateStepValue();
}

void KTReportsWindowController::restoreReportsUnits() {
    const UserDefaults& defaults = UserDefaults::standard();
    // Without a stored value the units stay as they are, instead of a missing key being read as
    // hours.
    if (defaults.objectForKey(kUnitsKey).isNone()) return;
    const bool intervals = defaults.boolForKey(kUnitsKey);
    intervalsHoursSwitch_->setState(intervals ? 0 : 1);
    model_.setReportInIntervals(intervals);
}

// ---- Help and bar details ---------------------------------------------------------------------

bool KTReportsWindowController::eventFilter(QObject* watched, QEvent* event) {
    // The event is only watched. It still goes on to the base class and the view itself.
    if (watched == graphBackView_ && event->type() == QEvent::Resize) layoutChartArea();
    return KTBaseWindowController::eventFilter(watched, event);
}

void KTReportsWindowController::barchartViewSelectChartWithIndexAtPoint(KTBarChartView& view, long index,
                                                                       QPointF point) {
    // The selection comes first, because the details list asks the model about the selected bar
    // through the methods at the end of the class.
    model_.selectTimeIntervalAtIndex(std::size_t(index));
    showBarDetails(view.mapToGlobal(point));
}

KTTaskPomodoroList* KTReportsWindowController::pomodoroList() const {
    return pomodoroList_;
}

void KTReportsWindowController::showBarDetails(QPointF globalPoint) {
    // Only one details window is open at a time. Closing the old one also deletes it, along with
    // its list, by the attribute set below.
    if (popover_) popover_->close();
    // Qt::Popup makes the window close by itself when the user clicks outside it.
    auto* popover = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* list = new KTTaskPomodoroList(this, popover);
    list->setShowIntervals(model_.reportInIntervals());
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    popover->resize(list->size());
    // Beside the bar's tip, on its right.
    const QPoint tip = globalPoint.toPoint();
    // Centred on the tip in height and 10 to its right: for a tip at (500, 300) and a height of
    // 200, the corner goes to (510, 200). It is placed before it is shown, so it does not jump.
    moveOnScreen(*popover, tip + QPoint(10, -popover->height() / 2), tip);
    popover->show();
    popover_ = popover;
    pomodoroList_ = list;
}

// ---- Chart answers ----------------------------------------------------------------------------

long KTReportsWindowController::numberOfRecords() const {
    return model_.countDayPlus();
}

long KTReportsWindowController::countDay() const {
    return model_.numberOfIntervalsInSelectedPeriod();
}

double KTReportsWindowController::numberForPlotRecordIndex(long index) const {
    // A negative index would turn into a huge one in the cast to size_t.
    if (index < 0) return 0;
    // Both charts ask through this one method, so the model's type decides whether the index means
    // a slice or a bar. An index without an object gives 0.
    if (model_.type() == 1) {
        const KTPieObject* slice = model_.pieObjectAtIndex(std::size_t(index));
        return slice ? slice->value : 0;
    }
    const KTBarObject* bar = model_.barObjectAtIndex(std::size_t(index));
    return bar ? bar->value : 0;
}

QString KTReportsWindowController::dateStringForRecord(long index) const {
    const KTBarObject* bar = index < 0 ? nullptr : model_.barObjectAtIndex(std::size_t(index));
    return bar ? QString::fromStdString(bar->labelString) : QString();
}

double KTReportsWindowController::maxValueForAxe(int) const {
    return double(model_.getMaxPomodoroCountInSelectTimeInterval());
}

QString KTReportsWindowController::titleForAxe(int axis) const {
    // Axis 1 carries the dates and axis 0 the amounts, whose title follows the chosen units. Any
    // other axis has no title.
    if (axis == 1) return localized("Dates");
    if (axis == 0) return localized(model_.reportInIntervals() ? "Intervals" : "Hours");
    return {};
}

double KTReportsWindowController::goalValue() const {
    const KTAppSettings* appSettings = settings();
    if (!appSettings) return 0;
    // The units are passed along so that the goal is on the same scale as the bars.
    return ChartGeometry::goalValue(model_.reportInIntervals(), double(appSettings->pomodoroLenghtSelected()),
                                    double(appSettings->pomodorosPerDay()));
}

long KTReportsWindowController::numberOfRecords(const KTPieChartView&) const {
    return long(model_.numberOfPieObjects());
}

QColor KTReportsWindowController::pieChartViewColorForRecordIndex(const KTPieChartView&, long index) const {
    // KTLegendView colours its rows through the same function by the same index, which is what
    // ties a row to its slice. A change to one must be made to the other.
    return pieChartColorAtIndex(index);
}

std::int64_t KTReportsWindowController::countTaskInPomodoroList(const KTTaskPomodoroList&) {
    // This and the answers below describe the interval selected last in the model. Rows count from
    // 0 up to this number.
    return std::int64_t(model_.countTasksInSelectedTimeInterval());
}

QString KTReportsWindowController::titleTaskAtIndex(const KTTaskPomodoroList&, std::int64_t row) {
    return QString::fromStdString(model_.titleForTaskInSelectedTimeIntervalAtIndex(std::size_t(row)));
}

std::int64_t KTReportsWindowController::countPomodoroForTaskAtIndex(const KTTaskPomodoroList&, std::int64_t row) {
    return std::int64_t(model_.countPomodorosForTaskInSelectedTimeIntervalAtIndex(std::size_t(row)));
}

std::int64_t KTReportsWindowController::pomodorosDurationForTaskAtIndex(const KTTaskPomodoroList&, std::int64_t row) {
    return model_.pomodorosDurationForTaskInSelectedTimeIntervalAtIndex(std::size_t(row));
}

std::int64_t KTReportsWindowController::totalpomodorosCount(const KTTaskPomodoroList&) {
    return std::int64_t(model_.countPomodorosInSelectedTimeInterval());
}

std::int64_t KTReportsWindowController::totalpomodorosDuration(const KTTaskPomodoroList&) {
    return model_.pomodorosDurationInSelectedTimeInterval();
}
