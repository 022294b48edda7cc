/*
 * Joins the task list's widgets to the logic: gestures, typing and button clicks are passed to the
 * logic, which answers through the tasksView calls that update rows, selection, editor and
 * buttons. Two flags keep these directions apart: applyingSelection_ marks selection changes made
 * for the logic, and selectionWaits_ holds back one made while the mouse button is down. A click
 * on a control inside a row is matched between press and release. Title editing and the count
 * popover remember their task by id, since a row number may be stale after a reload.
 */
#include "screens/KTTasksViewController.h"

#include "controls/Tetherpane.h"
#include "controls/ViewHelpers.h"
#include "controls/ZKColorView.h"
#include "controls/ZKSegmentedController.h"
#include "controls/ZKSyncControl.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/PlainToolTip.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/Scheduler.h"
#include "screens/KTTaskDrag.h"
#include "screens/KTTaskListDelegate.h"
#include "screens/KTTasksTableModel.h"

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <utility>

namespace {

// Heights of the fixed bands; layOut gives the table what remains between them.
constexpr int kTopBarHeight = 40;
constexpr int kSearchHeight = 32;
constexpr int kBottomBarHeight = 44;
constexpr int kButtonSize = 28;
constexpr double kCountPopoverSide = 1; // below the anchor point

QColor mainBackColor() {
    return colorNamed("main_back_color", Qt::white);
}

// The second colour applies when the catalogue has no entry of that name.
QColor tintColor() {
    return colorNamed("todo_done_tint_color", QColor::fromRgbF(0.98828125, 0.55859375, 0.5234375));
}

// The bar's images, drawn in the tint at twice the resolution: "add", "filter" (outline),
// "filter1" (filled: a filter is on), "show_task_details" and "hide_task_details".
QIcon barImage(const char* name) {
    // The image is 56 by 56 pixels, but with the pixel ratio of 2 the painter works in 28 by 28
    // units, which the coordinates below use. The ratio has to be set before the painter opens.
    QImage image(2 * kButtonSize, 2 * kButtonSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tintColor(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QString which = QString::fromLatin1(name);
    if (which == QStringLiteral("add")) {
        painter.drawLine(QPointF(14, 7), QPointF(14, 21));
        painter.drawLine(QPointF(7, 14), QPointF(21, 14));
    } else if (which.startsWith(QStringLiteral("filter"))) {
        QPainterPath funnel;
        funnel.moveTo(6, 8);
        funnel.lineTo(22, 8);
        funnel.lineTo(16, 15);
        funnel.lineTo(16, 21);
        funnel.lineTo(12, 19);
        funnel.lineTo(12, 15);
        funnel.closeSubpath();
        // Without this brush the path is only outlined, which is the look for no active filter.
        if (which == QStringLiteral("filter1")) painter.setBrush(tintColor());
        painter.drawPath(funnel);
    } else {
        painter.drawRoundedRect(QRectF(6, 7, 16, 14), 2, 2);
        // The divider stands at 12 for the hide image and at 16 for any other name that reaches
        // this branch.
        const double split = which == QStringLiteral("hide_task_details") ? 12 : 16;
        painter.drawLine(QPointF(split, 7), QPointF(split, 21));
    }
    // Painting has to end before the image is converted.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QToolButton* barButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(kButtonSize, kButtonSize));
    return button;
}

} // namespace

// The logic receives this screen while it is still being built, and the model keeps a reference to
// the logic. The order of the body matters too: the table's selection model belongs to the model
// set here, so the selection signal can be connected only after setModel.
KTTasksViewController::KTTasksViewController(KTSettingsWindowOpener& settingsOpener, QWidget* parent)
    : QWidget(parent), logic_(*this, measurer_, settingsOpener), countContentFactory_(),
      backButton_(barButton(this)), segController_(new ZKSegmentedController(this)),
      filtersButton_(barButton(this)), searchField_(new QLineEdit(this)), table_(new KTTasksTableView(this)),
      model_(new KTTasksTableModel(logic_, this)), rowDelegate_(new KTTaskListDelegate(logic_, this)),
      bottomView_(new ZKColorView(this)), separatorView_(new ZKColorView(this)), addTaskBtn_(barButton(this)),
      taskCardButton_(barButton(this)), syncControl_(new ZKSyncControl(this)) {
    resize(320, 420);
    setAutoFillBackground(true);

    table_->setModel(model_);
    table_->setItemDelegate(rowDelegate_);
    table_->setTableDelegate(this);
    table_->setMouseTracking(true);

    segController_->setNumberOfSegments(2);
    segController_->setDrawBacground(true);
    segController_->setTitleForSegmentWithIndex(localized("To Do"), 0);
    segController_->setTitleForSegmentWithIndex(localized("Done"), 1);
    segController_->setCornerRadius(9);
    segController_->setDelegate(this);
    segController_->setDataSource(this);

    backButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    backButton_->setText(localized("Back"));
    backButton_->setFont(namedFont(QStringLiteral("HelveticaNeue"), 14));
    searchField_->setPlaceholderText(localized("Search"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setFrame(false);
    // The bar's background shares its area with the buttons and must lie beneath them.
    bottomView_->lower();

    addTaskBtn_->setToolTip(plainToolTip(localizedWithKeys("Add task (⌘N)")));
    backButton_->setToolTip(plainToolTip(localized("Timer")));
    filtersButton_->setToolTip(plainToolTip(localized("Filters")));
    taskCardButton_->setToolTip(plainToolTip(localizedWithKeys("%@ (⇧⌘D)", localized("Task details"))));
    syncControl_->setToolTip(plainToolTip(localizedWithKeys("Synchronize (⌘S)")));
    // As the bar's other buttons: a click leaves the keys, Space among them, with the list.
    syncControl_->setFocusPolicy(Qt::NoFocus);

    connect(backButton_, &QToolButton::clicked, this, [this] { logic_.timerButtonDidPressed(); });
    connect(filtersButton_, &QToolButton::clicked, this, [this] { logic_.showFilters(); });
    connect(addTaskBtn_, &QToolButton::clicked, this, [this] { logic_.addButtonDidPressed(); });
    connect(taskCardButton_, &QToolButton::clicked, this, [this] { logic_.showHideDetailsButtonDidPress(); });
    connect(syncControl_, &ZKSyncControl::clicked, this, [this] { logic_.syncButtonDidPressed(); });
    // On the next turn: the field tells of an edit before it has finished with it, and a text the
    // logic sets back then (a too-long search emptied) left the clear button showing.
    // One post per turn, reading the field when it runs: a burst of keys is one search, and a field
    // emptied meanwhile (an alert, a clear) is not filled again by an older text.
    connect(searchField_, &QLineEdit::textEdited, this, [this] {
        if (searchPosted_) return;
        searchPosted_ = true;
        Scheduler::main().post([self = QPointer<KTTasksViewController>(this)] {
            // The screen may be deleted before the posted turn comes, so the guarded pointer is
            // checked before any member is touched.
            if (!self) return;
            self->searchPosted_ = false;
            self->logic_.searchTextChanged(self->searchField_->text().toStdString());
        });
    });
    // Three cases: a change made on the logic's behalf is not reported back to it; a change during
    // a left press is only noted, and tableViewReleased hands it over; any other, such as one by
    // arrow key, goes to the logic at once.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (applyingSelection_) return;
        if (table_->isPressed())
            selectionWaits_ = true;
        else
            selectionDidChange();
    });
    connect(table_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) logic_.doubleClickRow(static_cast<std::size_t>(index.row()));
    });
    // The logic gets the editor's real width along with the text; the fixed title width stands in
    // when no editor is visible.
    connect(rowDelegate_, &KTTaskListDelegate::editorTextChanged, this, [this](const QString& text) {
        QWidget* editor = titleEditor();
        logic_.taskCellChangedTitle(text.toStdString(), editor ? editor->width() : KTTaskCell::kTitleWidth,
                                    table_->viewport()->height());
    });
    // The text is handed over once the view let go of the editor: what the logic does with it
    // (a reload) must not pull the editor away in the middle.
    connect(rowDelegate_, &KTTaskListDelegate::titleEdited, this,
            [this](const QString& text) { editedText_ = text.toStdString(); });
    // The view connected itself to this signal in setItemDelegate above, and Qt calls slots in the
    // order they were connected. So the view has handled the close before editorClosed passes the
    // text on; connecting earlier than setItemDelegate would reverse that.
    connect(rowDelegate_, &QAbstractItemDelegate::closeEditor, this, [this] { editorClosed(); });
    connect(&Appearance::instance(), &Appearance::changed, this, [this] {
        applyColors();
        logic_.update();
    });

    applyColors();
    layOut();
}

// The popover is closed first because closing it calls the logic, which must still exist.
KTTasksViewController::~KTTasksViewController() {
    closeCountPopover();
    qApp->removeEventFilter(this);
    // The table closes an open title editor only once this screen's own part is gone.
    rowDelegate_->disconnect(this);
}

void KTTasksViewController::setCountPopoverContentFactory(KTCountPopoverContentFactory factory) {
    countContentFactory_ = std::move(factory);
}

// Runs at construction and again on each appearance change. The bar's icons have the tint painted
// into their pixels, so they must be drawn anew rather than just repainted;
// tasksViewButtonsChanged does that for the two whose image depends on the logic's state.
void KTTasksViewController::applyColors() {
    const QColor back = mainBackColor();
    setPaletteColor(this, QPalette::Window, back);
    setPaletteColor(table_->viewport(), QPalette::Base, back);
    setPaletteColor(table_, QPalette::Base, back);
    setPaletteColor(searchField_, QPalette::Base, back);
    setPaletteColor(searchField_, QPalette::Text,
                    colorNamed("search_text_color", QColor::fromRgbF(0.27451, 0.27451, 0.27451)));
    setPaletteColor(searchField_, QPalette::PlaceholderText,
                    colorNamed("placeholder_color", colorWithHEX(0xB7B7B7)));
    bottomView_->setBackgroundColor(back);
    separatorView_->setBackgroundColor(
        colorNamed("toolbar_spearator_color", colorWithRGBA(211, 211, 211, 1)));
    segController_->setBackColor(back);
    segController_->setLabelColor(tintColor());
    // The catalogue's tint without a default: an invalid colour leaves the control's own.
    segController_->setBorderColor(colorNamed("todo_done_tint_color", QColor()));
    segController_->setSelectedBackColor(colorNamed("todo_done_tint_color", QColor()));
    setPaletteColor(backButton_, QPalette::ButtonText,
                    colorNamed("back_btn_text_color", colorWithRGBA(253, 143, 134, 1)));
    addTaskBtn_->setIcon(barImage("add"));
    rowDelegate_->updateColors();
    tasksViewButtonsChanged();
    table_->viewport()->update();
}

// At the initial 320 by 420 the segments span x 90 to 230, the table starts at 40 + 32 = 72 and is
// 420 - 72 - 44 = 304 high, and the bottom buttons start at 376 + 8 = 384, centred in their bar.
void KTTasksViewController::layOut() {
    const int w = width();
    const int h = height();
    backButton_->setGeometry(6, 6, 60, kButtonSize);
    segController_->setGeometry(w / 2 - 70, 8, 140, 24);
    filtersButton_->setGeometry(w - 6 - kButtonSize, 6, kButtonSize, kButtonSize);
    searchField_->setGeometry(10, kTopBarHeight, w - 20, kSearchHeight - 6);
    const int tableTop = kTopBarHeight + kSearchHeight;
    table_->setGeometry(0, tableTop, w, h - tableTop - kBottomBarHeight);
    bottomView_->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    separatorView_->setGeometry(0, h - kBottomBarHeight, w, 1);
    const int buttonsTop = h - kBottomBarHeight + (kBottomBarHeight - kButtonSize) / 2;
    addTaskBtn_->setGeometry(8, buttonsTop, kButtonSize, kButtonSize);
    taskCardButton_->setGeometry(w / 2 - kButtonSize / 2, buttonsTop, kButtonSize, kButtonSize);
    syncControl_->setGeometry(w - 8 - kButtonSize, buttonsTop, kButtonSize, kButtonSize);
}

void KTTasksViewController::resizeEvent(QResizeEvent*) {
    // The table takes its new geometry first, so the logic hears of the resize when the widths are
    // already current.
    layOut();
    logic_.columnDidResize();
}

// A turn still running from before the screen left is cut; a sync still shown turns afresh.
void KTTasksViewController::zkViewControllerWillAppear() {
    syncControl_->updateCellView();
    // Read before the stop, so that the state can be put back afterwards.
    const bool syncing = syncControl_->synking();
    syncControl_->stopSyncingAtTheMoment();
    syncControl_->setSynking(syncing);
}

void KTTasksViewController::zkViewControllerWillDesappear() {
    // Closing first lets the logic hear that the count editor closed before it hears that the view
    // goes away.
    closeCountPopover();
    logic_.viewWillDisappear();
}

void KTTasksViewController::setFocusToTable() {
    table_->setFocus(Qt::OtherFocusReason);
}

void KTTasksViewController::setFocusToSearchField() {
    searchField_->setFocus(Qt::ShortcutFocusReason);
}

// ---- KTTasksView ---------------------------------------------------------------------------------

void KTTasksViewController::selectionDidChange() {
    // The table allows a single selection, so the first row is the whole of it; an empty list
    // tells the logic that nothing is selected.
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    logic_.selectRow(rows.isEmpty() ? std::nullopt : std::optional<std::size_t>(rows.first().row()));
}

void KTTasksViewController::tasksViewReloadRows() {
    // The logic decides the selection afresh: one that waited for a release is dropped.
    selectionWaits_ = false;
    // The reset throws the table's selection away. The flag keeps any change this causes from
    // reaching the logic as if the user had deselected, and the logic's own selected row is then
    // applied.
    applyingSelection_ = true;
    model_->reload();
    applyingSelection_ = false;
    tasksViewSelectRow(logic_.selectedRow());
}

void KTTasksViewController::tasksViewRowChanged(std::size_t row) {
    model_->rowChanged(static_cast<int>(row));
    // The height may have changed: lay the rows out again.
    emit rowDelegate_->sizeHintChanged(model_->index(static_cast<int>(row)));
}

// Shows the logic's choice without reporting it back. No row, or one past the end, clears the
// selection. The flag is a plain bool and not a counter: it is false on return, so a caller cannot
// rely on having set it around this call.
void KTTasksViewController::tasksViewSelectRow(std::optional<std::size_t> row) {
    applyingSelection_ = true;
    if (row && static_cast<int>(*row) < model_->rowCount())
        table_->selectionModel()->setCurrentIndex(model_->index(static_cast<int>(*row)),
                                                  QItemSelectionModel::ClearAndSelect);
    else
        table_->selectionModel()->clearSelection();
    applyingSelection_ = false;
}

// Opens the title editor on a task row. The row is scrolled into view first, and the empty-editor
// request has to precede edit, which creates the editor. The logic is told of the editing mode
// only once an editor really exists.
void KTTasksViewController::tasksViewBeginEditingRow(std::size_t row, bool newTask) {
    const QModelIndex index = model_->index(static_cast<int>(row));
    if (!index.isValid() || logic_.row(row).kind != KTTasksRow::Kind::Task) return;
    table_->scrollTo(index);
    rowDelegate_->setNextEditorEmpty(newTask);
    table_->edit(index);
    QWidget* editor = table_->indexWidget(index);
    // A row that the model does not flag editable, such as the default task's, gets no editor. The
    // request is withdrawn so that the next editor to open does not start empty by mistake.
    if (!editor) {
        rowDelegate_->setNextEditorEmpty(false);
        return;
    }
    // Held by id because a reload during editing can move the task to another row.
    editingTaskId_ = logic_.row(row).taskId;
    editor->setFocus(Qt::OtherFocusReason);
    logic_.taskCellChangeEditingMode(*editingTaskId_, true);
}

void KTTasksViewController::tasksViewEndEditing() {
    if (QWidget* editor = titleEditor()) {
        // Commit comes before close: the text must have reached editedText_ by the time the close
        // signal runs editorClosed, which otherwise ends the editing without it.
        emit rowDelegate_->commitData(editor);
        emit rowDelegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QWidget* KTTasksViewController::titleEditor() const {
    // A closed editor lingers, hidden, until it is deleted.
    for (auto* editor : table_->findChildren<QPlainTextEdit*>())
        if (!editor->isHidden()) return editor;
    return nullptr;
}

void KTTasksViewController::editorClosed() {
    // Both members are emptied as they are read, so a second close signal, or one set off by the
    // logic calls below, finds no id and does nothing. Editing mode is switched off before the
    // text is delivered.
    if (!editingTaskId_) return;
    const std::string taskId = *std::exchange(editingTaskId_, std::nullopt);
    logic_.taskCellChangeEditingMode(taskId, false);
    // Closed without its text (the row went away): editing ends all the same.
    if (auto text = std::exchange(editedText_, std::nullopt)) logic_.taskCellDidEndEditing(taskId, *text);
}

void KTTasksViewController::tasksViewScrollToRow(std::size_t row) {
    table_->scrollTo(model_->index(static_cast<int>(row)));
}

// Scrolls just far enough to show a span given in content coordinates, and not at all if it is
// already in view. With the view at 100 and 300 high, a span from 380 to 430 passes the lower end
// at 400, so the bar moves to 430 - 300 = 130. A span starting above the view is aligned by its
// top.
void KTTasksViewController::tasksViewScrollToRect(double top, double height) {
    QScrollBar* bar = table_->verticalScrollBar();
    const int viewTop = bar->value();
    const int viewHeight = table_->viewport()->height();
    if (top < viewTop)
        bar->setValue(static_cast<int>(top));
    else if (top + height > viewTop + viewHeight)
        bar->setValue(static_cast<int>(top + height) - viewHeight);
}

void KTTasksViewController::tasksViewFocusTable() {
    setFocusToTable();
}

void KTTasksViewController::tasksViewMakeWindowKey() {
    // A hidden window is left alone rather than activated.
    if (window()->isVisible()) window()->activateWindow();
}

void KTTasksViewController::tasksViewSetSearchText(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    // Setting an equal text would still move the cursor to the end while the user types. setText
    // does not emit textEdited, so this cannot start another search.
    if (searchField_->text() != shown) searchField_->setText(shown);
}

void KTTasksViewController::tasksViewShowSegment(int state) {
    // The state serves directly as the segment index: 0 is the To Do segment, 1 is Done.
    segController_->setSelectSegmentIndex(state);
}

void KTTasksViewController::tasksViewSetSyncing(bool syncing) {
    syncControl_->setSynking(syncing);
}

void KTTasksViewController::tasksViewButtonsChanged() {
    filtersButton_->setIcon(barImage(logic_.isFilterEnabled() ? "filter1" : "filter"));
    taskCardButton_->setIcon(barImage(logic_.isDetailsShown() ? "hide_task_details" : "show_task_details"));
}

void KTTasksViewController::tasksViewReloadCountEditor() {
    // The content exists only while the popover is in use; otherwise there is nothing to refresh.
    if (countContent_) countContent_->reloadView();
}

// ---- Table ---------------------------------------------------------------------------------------

bool KTTasksViewController::tableViewSpacePressedForRow(int row) {
    // The sign is checked before the cast, since a negative row would turn into a huge unsigned
    // one. A false answer lets the table handle Space as usual.
    return row >= 0 && logic_.spacePressedForRow(static_cast<std::size_t>(row));
}

QMimeData* KTTasksViewController::tableViewWriteRow(int row) {
    if (row < 0) return nullptr;
    // A drag starts now or never: an answer that comes later (after a question) drags nothing. The
    // answer is kept apart from this frame, which is gone by then.
    auto dragged = std::make_shared<std::optional<std::string>>();
    // The closure owns a share of the result, so a late answer writes into live memory that is no
    // longer read. The result is examined straight after the call: if the logic has not answered
    // by then, null is returned and startDrag gives up.
    logic_.requestDrag(static_cast<std::size_t>(row),
                       [dragged](std::optional<std::string> id) { *dragged = std::move(id); });
    return *dragged ? KTTaskDrag::mimeDataForTask(**dragged) : nullptr;
}

bool KTTasksViewController::tableViewValidateDrop(const QMimeData&, int row, bool onRow) {
    // Judged by position alone; the payload is unpacked only when the drop is accepted.
    return row >= 0 && logic_.validateDrop(static_cast<std::size_t>(row), onRow);
}

bool KTTasksViewController::tableViewAcceptDrop(const QMimeData& data, int row) {
    return row >= 0 && logic_.acceptDrop(KTTaskDrag::taskIds(data), static_cast<std::size_t>(row));
}

QMenu* KTTasksViewController::contextMenu() const {
    return contextMenu_;
}

// Builds the menu from the logic's list of items. A point on no row is still passed on, as no row,
// and the logic may answer with no menu at all.
void KTTasksViewController::tableViewShowContextMenu(QPoint position) {
    const QModelIndex index = table_->indexAt(position);
    const auto menu =
        logic_.contextMenu(index.isValid() ? std::optional<std::size_t>(index.row()) : std::nullopt);
    if (!menu) return;
    // The former menu is deleted on a later turn, because it may still be in the middle of
    // delivering an event.
    if (contextMenu_) contextMenu_->deleteLater();
    contextMenu_ = new QMenu(localized("Contextual Menu"), this);
    contextMenu_->setAttribute(Qt::WA_DeleteOnClose);
    // The task the user pointed at, held by id for whatever the menu does later.
    const std::optional<std::string> taskId = menu->taskId;
    for (const KTTasksMenuItem& item : menu->items) {
        if (item.action == KTTasksMenuAction::Separator) {
            contextMenu_->addSeparator();
            continue;
        }
        QAction* action = contextMenu_->addAction(localized(item.title.c_str()));
        action->setEnabled(item.enabled);
        // popup returns at once and the item list is gone when an action fires, so the action and
        // the task id are captured by value.
        const KTTasksMenuAction which = item.action;
        connect(action, &QAction::triggered, this,
                [this, which, taskId] { logic_.performMenuAction(which, taskId); });
    }
    contextMenu_->popup(table_->viewport()->mapToGlobal(position));
}

// Notes which control of the row lies under the pointer, with its area and task. The table calls
// this before its own press handling, so the cell is laid out with the selection state the user
// was looking at, not the one the press brings about.
void KTTasksViewController::tableViewPressed(QPoint position) {
    // Selection by the selection model: Qt tells delegates nothing of it outside painting.
    const QModelIndex index = table_->indexAt(position);
    pressedControl_ = index.isValid()
                          ? rowDelegate_->cellFor(index, table_->selectionModel()->isSelected(index))
                                .hitAt(table_->visualRect(index), position)
                          : std::nullopt;
}

void KTTasksViewController::tableViewReleased(std::optional<QPoint> position) {
    // The remembered press and the waiting selection are both taken out before anything is called,
    // so neither can leak into the next click.
    const auto pressed = std::exchange(pressedControl_, std::nullopt);
    // The selection goes to the logic ahead of the control's action, and even if the release
    // counts as no click.
    if (std::exchange(selectionWaits_, false)) selectionDidChange();
    // A click needs the release inside the area noted at the press. Pressing the check box,
    // sliding off and letting go only selects the row, and a drag passes no position, so it
    // triggers nothing. The area and id come from the press, so rows that have moved since do not
    // redirect the click.
    if (!pressed || !position || !pressed->area.contains(*position)) return;
    switch (pressed->control) {
    case KTTaskCell::Control::CheckBox:
        logic_.taskCellDoneAction(pressed->taskId);
        break;
    case KTTaskCell::Control::PlayButton:
        logic_.taskCellStartAction(pressed->taskId);
        break;
    case KTTaskCell::Control::Count:
        openCountPopover(pressed->taskId);
        break;
    }
}

// ---- Segments ------------------------------------------------------------------------------------

bool KTTasksViewController::canChangeSelectFromToIndex(qint64, qint64) {
    return logic_.canChangeSegment();
}

void KTTasksViewController::segmentControllerDidSelectSegmentWithIndex(ZKSegmentedController*, qint64 index) {
    // The popover goes first, while the list that its task was opened from is still shown.
    closeCountPopover();
    logic_.segmentSelected(static_cast<int>(index));
}

// ---- Count popover -------------------------------------------------------------------------------

std::optional<int> KTTasksViewController::rowOfTask(const std::string& taskId) const {
    const auto row = logic_.rowOfTask(taskId);
    return row ? std::optional<int>(static_cast<int>(*row)) : std::nullopt;
}

// Looks the row up by id at this point because handing over the selection just before may have
// changed the rows. A task without a row, or a missing factory, opens nothing; a popover already
// open has been closed by then.
void KTTasksViewController::openCountPopover(const std::string& taskId) {
    closeCountPopover();
    const auto row = rowOfTask(taskId);
    if (!row || !countContentFactory_) return;
    const QModelIndex index = model_->index(*row);
    const QRect rowRect = table_->visualRect(index);
    const QRect image =
        rowDelegate_->cellFor(index, table_->selectionModel()->isSelected(index)).pomodoroImageRect(rowRect);
    // The arrow points at the image's bottom centre, in the window's own y-up points.
    QWidget* window = this->window();
    // Flips the y axis against the window frame. For a frame at (50, 100) that is 600 high, the
    // global point (250, 300) becomes x = 200 and y = 100 + 600 - 300 = 400 from the bottom.
    const QPoint global = table_->viewport()->mapToGlobal(QPoint(image.center().x(), image.bottom()));
    const QRect frame = window->frameGeometry();
    const QPointF point(global.x() - frame.x(), frame.y() + frame.height() - global.y());
    countContent_ = countContentFactory_(taskId);
    countPopover_ = Tetherpane::create(countContent_->view(), point, window, kCountPopoverSide);
    // closeCountPopover does nothing without a popover, so the content made for it has to be
    // dropped here.
    if (!countPopover_) {
        countContent_.reset();
        return;
    }
    countPopoverTaskId_ = taskId;
    countPopover_->show();
    // Transient: a click anywhere outside it closes it.
    qApp->installEventFilter(this);
}

// Does nothing when no popover is open, so callers need not check. The popover is destroyed before
// the content whose view it shows, and the logic is told last, when the members are already clear
// and it could open another.
void KTTasksViewController::closeCountPopover() {
    if (!countPopover_) return;
    qApp->removeEventFilter(this);
    countPopover_.reset();
    countContent_.reset();
    countPopoverTaskId_.reset();
    logic_.countEditorDidClose();
}

// Installed on the application, this sees the events of all its objects, so the event type is
// tested before the cast to a mouse event. Qt also delivers a press to the native window object;
// the widget test skips that one. The event is passed on, so the click that closes the popover
// still acts on what lies under it.
bool KTTasksViewController::eventFilter(QObject* watched, QEvent* event) {
    if (countPopover_ && isMouseButtonDown(event->type()) && watched->isWidgetType()) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // A window of the popover's own (a field's context menu, its question) is inside it too:
        // closing would delete that window in the middle of its click.
        bool own = false;
        // Climbs the parent chain from the clicked widget; meeting the popover on the way means
        // the click belongs to it, even if it lies outside its frame.
        for (QObject* object = watched; object && !own; object = object->parent())
            own = object == countPopover_.get();
        if (!own && !countPopover_->frameGeometry().contains(global)) closeCountPopover();
    }
    return QWidget::eventFilter(watched, event);
}
