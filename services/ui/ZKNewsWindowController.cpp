/*
 * Runs the news window: it listens to the news centre, shows its items in a list view and expands
 * the selected row. Selection is the main path: a press or an automatic choice goes through
 * selectRow to the view's selection model, whose signal leads to tableViewSelectionDidChange,
 * which marks the item read, updates selectedRow_ and relays the rows. heightOfRow reads
 * selectedRow_, so it must be current before any relayout. Scrolling, resizing and reloading all
 * end in updateVisibleCells, which creates and removes cells to match the viewport.
 */
#include "services/ui/ZKNewsWindowController.h"

#include "platform/desktop/Localized.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "services/ZKBaseNewsItem.h"
#include "services/ZKNewsCenter.h"
#include "services/ui/NewsLoadingIndicator.h"
#include "services/ui/ZKNewsCellLayout.h"
#include "services/ui/ZKNewsListModel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 540;
constexpr int kSubscribeBarHeight = 56;

} // namespace

// The height callback given to the model reads tableView_, which is created after the model. That
// works because the model does not call it until a view asks for a size hint.
ZKNewsWindowController::ZKNewsWindowController(ZKNewsCenter& center, Options options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), center_(center),
      options_(std::move(options)),
      model_(new ZKNewsListModel(center, [this](int row) { return heightOfRow(row); }, this)),
      tableView_(new QListView(this)), noNewsField_(new QLabel(this)), separator_(new QWidget(this)), subscribeButton_(new ZKSubscribeButton(this)) {
    setWindowTitle(localized("News & Offers"));
    resize(kWidth, kHeight);

    tableView_->setModel(model_);
    tableView_->setFrameShape(QFrame::NoFrame);
    tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setAutoFillBackground(true);
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would be to the wrong object.
    connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    connect(tableView_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateVisibleCells(); });

    noNewsField_->setTextFormat(Qt::PlainText);
    noNewsField_->setText(localized("No news available"));
    noNewsField_->setAlignment(Qt::AlignCenter);
    noNewsField_->setFont(namedFont(QStringLiteral("HelveticaNeue"), 16));
    noNewsField_->setAutoFillBackground(true);
    noNewsField_->hide();

    separator_->setFixedHeight(1);
    separator_->setAutoFillBackground(true);
    applyColors();
    connect(&Appearance::instance(), &Appearance::changed, this, &ZKNewsWindowController::applyColors);

    subscribeButton_->setFixedHeight(kSubscribeBarHeight);
    subscribeButton_->setDelegate(this);
    connect(subscribeButton_, &QAbstractButton::clicked, this, [this] { subscribeToNews(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tableView_, 1);
    layout->addWidget(noNewsField_, 1);
    layout->addWidget(separator_);
    layout->addWidget(subscribeButton_);

    // Registration waits until the widgets exist, because the centre's callbacks use them.
    center_.addDelegate(this);
    center_.setIsNewsCenterVisible(true);
    reloadTable();
    updateNoNewsLabel();
}

// Covers a window destroyed without being closed, so the centre is not left with a dangling
// delegate. After a normal close the call does nothing.
ZKNewsWindowController::~ZKNewsWindowController() { windowWillClose(); }

void ZKNewsWindowController::applyColors() {
    const QColor back = colorNamed("nc_table_back_color", Qt::white);
    setPaletteColor(tableView_->viewport(), QPalette::Base, back);
    setPaletteColor(noNewsField_, QPalette::Window, back);
    setPaletteColor(noNewsField_, QPalette::WindowText, colorNamed("nc_label_color", colorWithHEX(0x545454)));
    setPaletteColor(separator_, QPalette::Window, colorNamed("nc_separator_color", colorWithHEX(0xD7DDE3)));
}

int ZKNewsWindowController::heightOfRow(int row) const {
    const int collapsed = int(ZKNewsCellLayout::kCollapsedHeight);
    // Rows that are not selected or no longer exist count as collapsed, so the centre is not asked
    // for an item out of range.
    if (row != selectedRow_ || row < 0 || std::size_t(row) >= center_.numberOfNews()) return collapsed;
    const double width = tableView_->viewport()->width();
    // For a message measured at 57.6 points and 3 buttons this is 60 + (57 + 10) + (2 * 42 + 10) =
    // 221.
    return collapsed + int(ZKNewsCellView::datailPartHeightForNews(*center_.newsAtIndex(std::size_t(row)), width));
}

ZKNewsCellView* ZKNewsWindowController::cellForRow(int row) const {
    // A row out of range, such as -1, yields an invalid index, for which the view has no widget,
    // so callers can pass a previous selection unchecked.
    return qobject_cast<ZKNewsCellView*>(tableView_->indexWidget(model_->index(row)));
}

void ZKNewsWindowController::selectRow(int row) {
    // Selecting the row that is already selected changes nothing and emits no signal, so the
    // handler does not run again.
    tableView_->selectionModel()->select(model_->index(row), QItemSelectionModel::ClearAndSelect);
}

// ---- The news centre -----------------------------------------------------------------------------

void ZKNewsWindowController::newsCenterDidBeginLoading(ZKNewsCenter&) {
    // Created on the first load and reused afterwards; stopIndicator hides it but keeps the
    // pointer.
    if (!progressIndicator_) progressIndicator_ = new NewsLoadingIndicator(this);
    progressIndicator_->move(width() / 2 - 25, height() / 2 - 25);
    progressIndicator_->show();
    progressIndicator_->raise();
    progressIndicator_->startAnimation();
}

void ZKNewsWindowController::newsCenterDidLoadData(ZKNewsCenter&) {
    // No indicator means no load has begun while this window was listening, so the list is
    // refreshed without choosing a row. Once one exists, new data also selects the first row.
    if (!progressIndicator_) {
        updateNoNewsLabel();
        reloadTable();
        return;
    }
    stopIndicator();
    reloadTable();
    updateNoNewsLabel();
    if (center_.numberOfNews() > 0) selectFirstRowAutomatically();
}

void ZKNewsWindowController::newsCenterDidFailLoading(ZKNewsCenter&) { stopIndicator(); }

void ZKNewsWindowController::stopIndicator() {
    if (!progressIndicator_) return;
    progressIndicator_->stopAnimation();
    progressIndicator_->hide();
}

// ---- Window --------------------------------------------------------------------------------------

void ZKNewsWindowController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The automatic choice belongs to the first showing; hiding and showing the window again keeps
    // the user's row.
    if (firstOpen_) return;
    firstOpen_ = true;
    if (center_.numberOfNews() > 0) selectFirstRowAutomatically();
}

void ZKNewsWindowController::closeEvent(QCloseEvent* event) {
    windowWillClose();
    QWidget::closeEvent(event);
}

void ZKNewsWindowController::windowWillClose() {
    // Both closing and destruction arrive here, and the flag lets the centre be told just once.
    if (closed_) return;
    closed_ = true;
    center_.removeDelegate(this);
    center_.setIsNewsCenterVisible(false);
}

void ZKNewsWindowController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (progressIndicator_) progressIndicator_->move(width() / 2 - 25, height() / 2 - 25);
    // A new width can wrap the selected message differently, which changes the row's height.
    heightsChanged();
}

// ---- Table ---------------------------------------------------------------------------------------

void ZKNewsWindowController::reloadTable() {
    // A model reset clears the view's selection without emitting selectionChanged, so the handler
    // would not do this. It comes before the reset so that the view measures the new rows as
    // collapsed.
    selectedRow_ = -1;
    model_->reload();
    updateVisibleCells();
}

void ZKNewsWindowController::heightsChanged() {
    model_->heightsChanged();
    // The view lays its rows out on its next pass; cells follow once the rows have their places.
    tableView_->doItemsLayout();
    updateVisibleCells();
}

void ZKNewsWindowController::updateVisibleCells() {
    const QRect viewport = tableView_->viewport()->rect();
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QModelIndex index = model_->index(row);
        // Decided from the rows' current places, so the view must be laid out first;
        // heightsChanged forces that before calling here.
        const bool visible = tableView_->visualRect(index).intersects(viewport);
        auto* cell = cellForRow(row);
        if (visible && !cell) {
            // Created without a parent because setIndexWidget hands the cell to the view.
            cell = new ZKNewsCellView;
            cell->setDelegate(this);
            cell->configurateWithNews(center_.newsAtIndex(std::size_t(row)), options_.fallbackIcon);
            cell->setSelected(row == selectedRow_);
            tableView_->setIndexWidget(index, cell);
        } else if (!visible && cell) {
            // Passing null makes the view remove and delete the cell. The row's state is not lost,
            // since it is rebuilt from the centre and selectedRow_ when the row scrolls back.
            tableView_->setIndexWidget(index, nullptr);
        }
    }
}

void ZKNewsWindowController::selectFirstRowAutomatically() {
    autoSelection_ = true;
    selectRow(0);
    autoSelection_ = false;
}

void ZKNewsWindowController::tableViewSelectionDidChange() {
    const QModelIndexList selected = tableView_->selectionModel()->selectedRows();
    // When the selection is merely cleared, the last row stays expanded and selectedRow_ keeps its
    // value.
    if (selected.isEmpty()) return;
    const int row = selected.first().row();
    if (center_.markAsReadNewsAtIndex(std::size_t(row))) {
        // The cell copied the unread state when it was filled, so it must be filled again to lose
        // its dot and move its date.
        if (auto* cell = cellForRow(row)) cell->configurateWithNews(center_.newsAtIndex(std::size_t(row)), options_.fallbackIcon);
    }
    const int previous = selectedRow_;
    selectedRow_ = row;
    // Collapse comes before expand so that the cell ends up selected even when both rows are the
    // same.
    if (auto* cell = cellForRow(previous)) cell->setSelected(false);
    if (auto* cell = cellForRow(row)) cell->setSelected(true);
    heightsChanged();
}

// Table and label share the same stretch in the layout; exactly one is visible, so it takes the
// whole area above the separator.
void ZKNewsWindowController::updateNoNewsLabel() {
    const bool empty = center_.numberOfNews() == 0;
    noNewsField_->setVisible(empty);
    tableView_->setVisible(!empty);
}

// ---- Cells and the subscribe bar -----------------------------------------------------------------

int ZKNewsWindowController::rowOfCell(const ZKNewsCellView& cell) const {
    // Compares addresses, so a cell the view has already let go is not found and gives -1. Callers
    // use that to ignore late events from it.
    for (int row = 0; row < model_->rowCount(); ++row)
        if (cellForRow(row) == &cell) return row;
    return -1;
}

void ZKNewsWindowController::newsCellDoActionAtIndex(ZKNewsCellView& cell, const QString&, int index) {
    // The item the user saw on that cell, not whatever its row holds by now.
    if (rowOfCell(cell) < 0 || !cell.news()) return;
    cell.news()->doAction(std::size_t(index));
}

void ZKNewsWindowController::newsCellWasPressed(ZKNewsCellView& cell) {
    const int row = rowOfCell(cell);
    // Pressing the expanded row again leaves it expanded.
    if (row >= 0 && row != selectedRow_) selectRow(row);
}

void ZKNewsWindowController::subscribeButtonMouseDownEvent() { subscribeButton_->update(); }

void ZKNewsWindowController::subscribeToNews() {
    subscribeButton_->update();
    if (!options_.subscribe) return;
    // The callback is copied into the timer's slot, so it does not read options_ later. With the
    // window as context, destroying the window first cancels the call.
    QTimer::singleShot(0, this, [subscribe = options_.subscribe] { subscribe(); });
}
