/*
 * Shows a task's settings as a scrollable column of editable rows. The configurator derives the
 * row order from the model, refresh() creates, fills, shows or hides the matching cells, and
 * layoutRows() stacks them. Cells report edits back here, and the values go on to the model.
 * Storing a value can make the task report a change and bring setTask() back in, so changingValue_
 * blocks that call while the value is written and dontReload_ swallows one later call for the same
 * task. At most one cell is the editing one, and refresh() leaves its content alone.
 */
#include "screens/KTTaskSettingsViewController.h"

#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "screens/HVDatailCells.h"
#include "screens/logic/details/HVDatailRowKeys.h"
#include "settings/KTAppSettings.h"
#include "settings/KTWorkTypesManager.h"
#include "tasks/KTTask.h"

#include <algorithm>

namespace {

bool isTextRow(const std::string& key) {
    return key == kTitleRowKey || key == kNoteRowKey;
}

} // namespace

KTTaskSettingsViewController::KTTaskSettingsViewController(QWidget* parent)
    : QScrollArea(parent), rows_(new QWidget) {
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto applyColors = [this] {
        setPaletteColor(this, QPalette::Window, colorNamed("main_back_color", Qt::white));
    };
    applyColors();
    connect(&Appearance::instance(), &Appearance::changed, this, applyColors);
    viewport()->setAutoFillBackground(true);
    setWidget(rows_);
    // layoutRows() sizes the row container itself, from the sum of the row heights.
    setWidgetResizable(false);
    model_.setDelegate(this);
    refresh();
}

KTTaskSettingsViewController::~KTTaskSettingsViewController() {
    // Comes first, while model and delegate are still connected, so that the open edit is stored.
    endEditing();
    model_.setDelegate(nullptr);
    // The rows go while the model they report to is still here.
    cells_.clear();
    // Takes the container out of the scroll area, whose own destructor would delete it only after
    // this class's members are gone. The cells are its children and go with it.
    delete takeWidget();
}

HVCustomCell* KTTaskSettingsViewController::cell(const std::string& key) const {
    const auto found = cells_.find(key);
    // isVisibleTo() asks whether the cell itself was hidden, so the answer holds even while the
    // whole panel is not on screen.
    return found != cells_.end() && found->second->isVisibleTo(rows_) ? found->second : nullptr;
}

void KTTaskSettingsViewController::setTask(const std::shared_ptr<KTTask>& task) {
    // The task reports the change a row is writing.
    if (changingValue_) return;
    const bool same = task == model_.task();
    // The flag works once: the call that follows a row's own change is skipped for the same task,
    // while another task is still loaded.
    if (dontReload_) {
        dontReload_ = false;
        if (same) return;
    }
    if (same) {
        // Stored as typed so far, and the row goes on editing without losing a key.
        if (editingCell_ && isTextRow(editingCell_->cellKey())) {
            // Storing can call setTask() again from inside; the flag makes that inner call return
            // at the top.
            changingValue_ = true;
            editingCell_->storeWithoutEnding();
            changingValue_ = false;
            // Storing set this flag through customCellWithKeyDidChangeValue(), but the reload it
            // would suppress is the one going on here.
            dontReload_ = false;
        }
    } else {
        // Before the model gets the new task, or the typed text would be stored in the wrong one.
        endEditing();
    }
    model_.setTask(task);
    refresh();
}

// Called once per key as long as it succeeds, since refresh() reuses the cell in cells_. An
// unknown class name gives null, and that row is left out.
HVCustomCell* KTTaskSettingsViewController::makeCell(const HVRow& row) {
    HVCustomCell* made = nullptr;
    if (row.rowClass == "HVTextCellView")
        made = new HVTextCellView(row.key, *this, rows_);
    else if (row.rowClass == "HVIntervalsCellView")
        made = new HVIntervalsCellView(row.key, *this, rows_);
    else if (row.rowClass == "HVTaskWorkTypeCellView")
        made = new HVTaskWorkTypeCellView(row.key, *this, rows_);
    else if (row.rowClass == "HVTwoChecksCellView")
        made = new HVTwoChecksCellView(row.key, *this, rows_);
    else if (row.rowClass == "HVDateCellView")
        made = new HVDateCellView(row.key, *this, rows_);
    else if (row.rowClass == "HVTagsCellView")
        made = new HVTagsCellView(row.key, *this, rows_);
    if (made) cells_[row.key] = made;
    return made;
}

void KTTaskSettingsViewController::fill(HVCustomCell& cell, const HVRow& row) {
    const bool hasTask = model_.task() != nullptr;
    // This cell shows two values from the model and has no title, so it is done before the common
    // part.
    if (auto* checks = dynamic_cast<HVTwoChecksCellView*>(&cell)) {
        checks->setStates(model_.valueOfParametrWithType(kCheckDueDateKey).toBool(),
                          model_.valueOfParametrWithType(kAllDayTaskKey).toBool(), hasTask);
        return;
    }
    if (auto* workType = dynamic_cast<HVTaskWorkTypeCellView*>(&cell)) {
        HVTaskWorkTypeCellView::WorkTypes types;
        KTAppSettings* settings = settings_ ? settings_() : nullptr;
        if (settings && settings->workTypesManager())
            for (const auto& child : settings->workTypesManager()->childItems())
                if (auto type = std::dynamic_pointer_cast<KTWorkType>(child))
                    types.emplace_back(type->ID(), type->title());
        std::function<void()> create;
        // Stays empty unless both the settings and an editor are there, so the row is offered no
        // way to create a type otherwise.
        if (settings && workTypeEditor_) create = [this] { createWorkType(); };
        workType->configurate(types, std::move(create));
    }
    if (auto* tags = dynamic_cast<HVTagsCellView*>(&cell)) tags->setTagsViewDelegate(&model_);
    cell.setTitleValue(localized(row.title.c_str()), model_.valueOfParametrWithType(row.key), hasTask);
    // The cast relies on the title row's class being HVTextCellView. The default task's title is
    // shown but cannot be edited.
    if (row.key == kTitleRowKey)
        static_cast<HVTextCellView&>(cell).setEditable(hasTask && !model_.task()->isDefaultTask());
}

void KTTaskSettingsViewController::refresh() {
    configurator_.configurateStruct(model_);
    // Only rows that went are hidden: hiding the row being edited would take its focus.
    const auto& rows = configurator_.rowsOrderArray();
    for (auto& [key, cell] : cells_)
        if (std::none_of(rows.begin(), rows.end(), [&key](const HVRow& row) { return row.key == key; }))
            cell->hide();
    for (const HVRow& row : configurator_.rowsOrderArray()) {
        const auto found = cells_.find(row.key);
        HVCustomCell* shown = found != cells_.end() ? found->second : makeCell(row);
        if (!shown) continue;
        // The row being edited keeps what the user typed, its focus and its cursor.
        if (shown != editingCell_) fill(*shown, row);
        // Needed for new cells as well: a child added to a parent that is already visible stays
        // hidden until it is shown.
        shown->show();
    }
    layoutRows();
}

int KTTaskSettingsViewController::heightOf(const HVCustomCell& cell) const {
    const std::string& key = cell.cellKey();
    // Tested before the cell types, so without a task the title and note rows get a fixed height
    // and no text is measured.
    if (!model_.task() && isTextRow(key)) return 50;
    if (auto* text = dynamic_cast<const HVTextCellView*>(&cell)) return text->heightForText();
    if (auto* tags = dynamic_cast<const HVTagsCellView*>(&cell)) return model_.task() ? tags->cellHeight() : 53;
    if (key == kWorkTypeKey) return 58;
    if (key == kCheckDueDateKey) return 20;
    if (key == kChangeDueDateKey) return 28;
    return 30;
}

void KTTaskSettingsViewController::layoutRows() {
    const int width = viewport()->width();
    // With rows of 20 and 28 the first lies at 6 and the second at 26, y ends at 54, and the
    // container becomes 60 high with the same margin of 6 below.
    int y = 6;
    for (const HVRow& row : configurator_.rowsOrderArray()) {
        const auto found = cells_.find(row.key);
        if (found == cells_.end()) continue;
        HVCustomCell* shown = found->second;
        shown->resize(width, shown->height()); // text heights are measured at the row's width
        const int height = heightOf(*shown);
        shown->setGeometry(0, y, width, height);
        y += height;
    }
    rows_->resize(width, y + 6);
}

void KTTaskSettingsViewController::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layoutRows();
}

void KTTaskSettingsViewController::endEditing() {
    // A local copy, because ending the edit calls customCellDidEndEditing(), which clears
    // editingCell_.
    HVCustomCell* cell = editingCell_;
    if (!cell) return;
    cell->endEditing();
    // The row gives up the keys too, so typing again starts a new editing.
    if (QWidget* focus = cell->window()->focusWidget(); focus && cell->isAncestorOf(focus)) focus->clearFocus();
}

Value KTTaskSettingsViewController::customCellWithKeyDidChangeValue(const std::string& key, const Value& value) {
    dontReload_ = true;
    // The old state is put back rather than false: when setTask() is storing an open text, the
    // flag was already set and has to stay so until setTask() clears it.
    const bool wasChanging = changingValue_;
    changingValue_ = true;
    Value stored = model_.updateParameterWithType(key, value);
    changingValue_ = wasChanging;
    return stored;
}

void KTTaskSettingsViewController::customCellDidStartEditing(HVCustomCell& cell) {
    // The former cell ends first and clears editingCell_ on its way out, so the new one has to be
    // entered afterwards.
    if (editingCell_ && editingCell_ != &cell) editingCell_->endEditing();
    editingCell_ = &cell;
}

void KTTaskSettingsViewController::customCellDidEndEditing(HVCustomCell& cell) {
    // A cell that reports its end late must not clear the entry of the one that has started since.
    if (editingCell_ == &cell) editingCell_ = nullptr;
    layoutRows();
}

void KTTaskSettingsViewController::customCellNextKeyView(HVCustomCell& cell) {
    const std::size_t next = configurator_.indexForNextRowForKey(cell.cellKey());
    // An index at or past the row count means there is no next row, and the focus stays where it
    // is.
    if (next >= configurator_.numberOfRows()) return;
    HVCustomCell* target = this->cell(configurator_.rowObjectAtIndex(next).key);
    if (!target) return;
    cell.endEditing();
    ensureWidgetVisible(target);
    target->makeFirstResponder();
}

void KTTaskSettingsViewController::customCellDidChangeText(HVCustomCell& cell) {
    // Runs on text changes, so the rows are laid out again only when the needed height differs
    // from the present one.
    if (cell.height() != heightOf(cell)) layoutRows();
}

void KTTaskSettingsViewController::didUpdateParameterWithType(const std::string& key) {
    if (key != kTagsControll && key != kCompletedIntervals) return;
    HVCustomCell* shown = cell(key);
    // The intervals row keeps what is being typed, while the tags row is filled again even during
    // its own editing.
    if (!shown || (shown == editingCell_ && key == kCompletedIntervals)) return;
    // The key is sure to be in the row order: cell() returns only cells that are not hidden, and
    // refresh() hides those whose key has left the order.
    const std::size_t index = configurator_.indexForRowWithKey(key);
    fill(*shown, configurator_.rowObjectAtIndex(index));
    layoutRows();
}

void KTTaskSettingsViewController::createWorkType() {
    KTAppSettings* settings = settings_ ? settings_() : nullptr;
    // Asked for again because this runs later than the fill() that offered it, and the settings
    // may have gone meanwhile.
    if (!settings || !settings->workTypesManager() || !workTypeEditor_) return;
    model_.createWorkType(*settings->workTypesManager(), *workTypeEditor_);
}
