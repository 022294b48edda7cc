/*
 * Turns clicks on tag check boxes, due-date menu choices and date pickers into changes of the
 * filter the data source supplies, then tells the view what to redraw. The tag side keeps a local
 * list of the titles switched off, so a box can be drawn without asking the filter. The due-date
 * side stores nothing and works out its controls from the filter object on each request. A change
 * reported by the tag model runs update, which refreshes both sides.
 */
#include "screens/logic/HVFilterControllerLogic.h"

#include "screens/logic/HVFilterControllerDataSource.h"
#include "tasks/HVFilterObject.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<std::string> titlesOf(const HVTagsContainerProtocol& tags) {
    std::vector<std::string> titles;
    // An index for which the container gives no title is skipped, so the result can be shorter
    // than tagsCount.
    for (std::size_t i = 0; i < tags.tagsCount(); ++i)
        if (auto title = tags.tagAtIndex(std::int64_t(i))) titles.push_back(std::move(*title));
    return titles;
}

} // namespace

HVFilterControllerLogic::HVFilterControllerLogic(HVFilterControllerView& view) : view_(view) {
    tagsModel_.setDelegate(this);
}

HVFilterControllerLogic::~HVFilterControllerLogic() {
    // The body of a destructor runs before the members are destroyed, so the model is detached
    // while it still exists and cannot call update on a half-destroyed object.
    tagsModel_.setDelegate(nullptr);
}

std::shared_ptr<HVMutableTagsContainerProtocol> HVFilterControllerLogic::filter() const {
    return dataSource_ ? dataSource_->filterControllerGetFilter() : nullptr;
}

std::shared_ptr<HVFilterObject> HVFilterControllerLogic::filterObject() const {
    return std::dynamic_pointer_cast<HVFilterObject>(filter());
}

std::size_t HVFilterControllerLogic::numberOfRows() {
    return dataSource_ ? tagsModel_.tagsContainer().tagsCount() : 0;
}

std::string HVFilterControllerLogic::titleAtRow(std::size_t row) {
    if (row >= numberOfRows()) return {};
    return tagsModel_.tagsContainer().tagAtIndex(std::int64_t(row)).value_or("");
}

bool HVFilterControllerLogic::isTitleShown(const std::string& title) const {
    return std::find(selectedTags_.begin(), selectedTags_.end(), title) == selectedTags_.end();
}

void HVFilterControllerLogic::update() {
    // The cache and the mirror are both renewed before the view reloads, because the view reads
    // its rows and ticks from them.
    tagsModel_.clearCache();
    const auto current = filter();
    selectedTags_ = current ? titlesOf(*current) : std::vector<std::string>{};
    view_.filterControllerReloadTags();
    updateDueDateFilters();
}

void HVFilterControllerLogic::updateFilterTagState(const std::string& title) {
    const auto current = filter();
    // Leaving before the mirror is touched keeps it equal to the filter when there is no filter to
    // change.
    if (!current) return;
    const auto found = std::find(selectedTags_.begin(), selectedTags_.end(), title);
    if (found != selectedTags_.end()) {
        selectedTags_.erase(found);
        current->removeTagsArray({title});
    } else {
        selectedTags_.push_back(title);
        current->addTagsArray({title});
    }
}

void HVFilterControllerLogic::selectAll() {
    const auto current = filter();
    if (!current) return;
    // This also removes titles that have no row at the moment, which unticking row by row could
    // not reach.
    current->removeAllTags();
    selectedTags_.clear();
    view_.filterControllerReloadTags();
}

void HVFilterControllerLogic::deselectAll() {
    const auto current = filter();
    if (!current) return;
    std::vector<std::string> added;
    for (std::size_t row = 0, rows = numberOfRows(); row < rows; ++row) {
        std::string title = titleAtRow(row);
        // Titles already off are left out, so neither the mirror nor the filter receives them a
        // second time.
        if (isTitleShown(title)) added.push_back(std::move(title));
    }
    selectedTags_.insert(selectedTags_.end(), added.begin(), added.end());
    current->addTagsArray(added);
    view_.filterControllerReloadTags();
}

void HVFilterControllerLogic::reset() {
    const auto object = filterObject();
    if (!object) return;
    object->setDueDateFiltrationOption(HVFilterObject::DueOff);
    // selectAll redraws only the tags; the update after it is what shows the due-date rule as off.
    selectAll();
    update();
}

const std::vector<HVDueDateMenuItem>& HVFilterControllerLogic::dueDateMenu() {
    static const std::vector<HVDueDateMenuItem> items = {
        {"Disabled", HVFilterObject::DueOff},
        {nullptr, 0},
        {"Today", HVFilterObject::Today},
        {"Yesterday", HVFilterObject::Yesterday},
        {"Tomorrow", HVFilterObject::Tomorrow},
        {"This week", HVFilterObject::ThisWeek},
        {"Next week", HVFilterObject::NextWeek},
        {"This month", HVFilterObject::ThisMonth},
        {nullptr, 0},
        {"Equal to date", HVFilterObject::DueOnDay},
        {"After or equal to date", HVFilterObject::DueOnOrAfter},
        {"Before or equal to date", HVFilterObject::DueOnOrBefore},
        {"In range of dates", HVFilterObject::DueInSpan},
    };
    return items;
}

HVDueDateControls HVFilterControllerLogic::dueDateControls() const {
    const auto object = filterObject();
    const std::int64_t option = object ? object->dueDateFiltrationOption() : 0;
    const double date = object ? object->filtrationDate() : 0;
    const double duration = object ? object->filtrationDuration() : 0;
    // A stored option outside the rules filters nothing, so it shows as "Disabled".
    const bool isRule = option >= HVFilterObject::DueOnDay && option <= HVFilterObject::DueInSpan;
    HVDueDateControls controls;
    controls.popUpTag = isRule ? option : HVFilterObject::DueOff;
    controls.fromLabel = isRule && option != HVFilterObject::DueInSpan ? "Date" : "From date";
    controls.fromShown = isRule;
    controls.toShown = option == HVFilterObject::DueInSpan;
    controls.fromDate = date > 0 ? date : ZKDate::date();
    // With a start of 1000 and a duration of 500 the end shows as 1500; with no duration both
    // pickers show the same moment.
    controls.toDate = duration > 0 ? controls.fromDate + duration : controls.fromDate;
    return controls;
}

void HVFilterControllerLogic::updateDueDateFilters() {
    view_.filterControllerShowDueDate(dueDateControls());
}

void HVFilterControllerLogic::changedDueDateFilteringMode(std::int64_t tag) {
    const auto object = filterObject();
    if (!object) return;
    if (tag > 999) {
        object->configureWithPredefinedFilter(tag);
    } else {
        // The old option is compared before it is overwritten. Only leaving the off state sets the
        // date to now; going from one rule to another keeps the date but drops the span, and
        // choosing the current rule again keeps both.
        if (tag != object->dueDateFiltrationOption()) {
            if (object->dueDateFiltrationOption() == HVFilterObject::DueOff)
                object->setFiltrationDate(ZKDate::date());
            object->setFiltrationDuration(0);
        }
        object->setDueDateFiltrationOption(tag);
    }
    updateDueDateFilters();
}

void HVFilterControllerLogic::datePickerDidChangeDate(Picker picker, double date) {
    const auto object = filterObject();
    if (!object || !std::isfinite(date)) return;
    if (picker == Picker::From) {
        // The end of a range stays where it was while the start stays before it.
        const double end = object->filtrationDate() + object->filtrationDuration();
        // The end is computed from the old start, so the start is stored last. With a start of 100
        // and a duration of 50, moving the start to 120 leaves 30, and moving it to 200 leaves 0.
        object->setFiltrationDuration(date <= end ? end - date : 0);
        object->setFiltrationDate(date);
    } else if (picker == Picker::To) {
        object->setFiltrationDuration(std::max(0.0, date - object->filtrationDate()));
    }
    updateDueDateFilters();
}

std::pair<HVUpFrame, HVUpFrame> HVFilterControllerLogic::tagsButtonsFrames(double width) {
    // Half the width is rounded to a whole point, halves upward: a width of 201 gives 101, so the
    // left button spans 0 to 102 and the right one 101 to 203.
    const double half = std::floor(width * 0.5 + 0.5);
    return {{0, 0, half + 1, 25}, {half, 0, half + 1, 25}};
}
