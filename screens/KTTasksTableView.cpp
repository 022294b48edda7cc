/*
 * Turns mouse, key and drag events on the list into questions and notices to the delegate, which
 * decides what they do. A left press sets pressed_, and the release or the end of a drag clears it
 * and tells the delegate. Drag moves and drops share one validation, which also sets the gap line
 * that paintEvent draws over the rows. Without a delegate, drops are refused and no drag starts.
 */
#include "screens/KTTasksTableView.h"

#include "controls/FocusedControlKeys.h"
#include "platform/desktop/ZKColors.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <utility>

KTTasksTableView::KTTasksTableView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    // The built-in indicator is off because paintEvent draws the gap line itself.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// A row 40 pixels high at top 100 has its bottom at 139 and an edge of 10: y below 110 means above
// the row, y over 129 above the next one, and 110 to 129 onto it. A point on no row gives the row
// count.
KTTasksTableView::DropTarget KTTasksTableView::dropTargetAt(QPoint position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) return {model() ? model()->rowCount() : 0, false};
    const QRect rect = visualRect(index);
    const int edge = rect.height() / 4;
    if (position.y() < rect.top() + edge) return {index.row(), false};
    if (position.y() > rect.bottom() - edge) return {index.row() + 1, false};
    return {index.row(), true};
}

bool KTTasksTableView::validate(const QMimeData& data, QPoint position) {
    const DropTarget target = dropTargetAt(position);
    const bool valid =
        tableDelegate_ && tableDelegate_->tableViewValidateDrop(data, target.row, target.onRow);
    showDropGap(valid && !target.onRow ? target.row : -1);
    return valid;
}

void KTTasksTableView::keyPressEvent(QKeyEvent* event) {
    const bool plainSpace = FocusedControlKeys::isPlainSpace(*event) && event->text() == QStringLiteral(" ");
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (plainSpace && !selected.isEmpty() && tableDelegate_ &&
        tableDelegate_->tableViewSpacePressedForRow(selected.first().row()))
        return;
    QListView::keyPressEvent(event);
}

void KTTasksTableView::mousePressEvent(QMouseEvent* event) {
    const bool menu = event->button() == Qt::RightButton ||
                      (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
    // Returns before the list sees the press, so a menu click neither selects the row nor sets
    // pressed_.
    if (menu && tableDelegate_) {
        tableDelegate_->tableViewShowContextMenu(event->position().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton && tableDelegate_) {
        pressed_ = true;
        tableDelegate_->tableViewPressed(event->position().toPoint());
    }
    QListView::mousePressEvent(event);
}

void KTTasksTableView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    // pressed_ is cleared before the delegate hears of the release, so isPressed is already false
    // in its handler.
    if (event->button() != Qt::LeftButton || !std::exchange(pressed_, false) || !tableDelegate_) return;
    tableDelegate_->tableViewReleased(event->position().toPoint());
}

void KTTasksTableView::startDrag(Qt::DropActions) {
    const QModelIndexList rows = selectedIndexes();
    if (rows.isEmpty() || !tableDelegate_) return;
    QMimeData* data = tableDelegate_->tableViewWriteRow(rows.first().row());
    if (!data) return;
    // exec runs its own event loop, in which the drag may be deleted, hence the guarded pointer.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    dragging_ = true;
    // Inside the application a drop moves; another program gets a copy.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    dragging_ = false;
    if (drag) drag->deleteLater();
    // The drag took the release.
    if (std::exchange(pressed_, false) && tableDelegate_) tableDelegate_->tableViewReleased(std::nullopt);
}

// Qt sends no moves to a widget that ignored the enter, so the enter is accepted even over a spot
// that takes no drop; the moves then judge each spot.
void KTTasksTableView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
    if (!event->isAccepted()) event->acceptProposedAction();
}

void KTTasksTableView::dragMoveEvent(QDragMoveEvent* event) {
    if (validate(*event->mimeData(), event->position().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KTTasksTableView::dragLeaveEvent(QDragLeaveEvent* event) {
    showDropGap(-1);
    event->accept();
}

void KTTasksTableView::dropEvent(QDropEvent* event) {
    // Validated again at the release point. A true answer implies a delegate, which the call below
    // relies on.
    const bool valid = validate(*event->mimeData(), event->position().toPoint());
    showDropGap(-1);
    const DropTarget target = dropTargetAt(event->position().toPoint());
    if (!valid || !tableDelegate_->tableViewAcceptDrop(*event->mimeData(), target.row)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void KTTasksTableView::showDropGap(int row) {
    // Moves arrive often; only a changed gap repaints.
    if (dropGap_ == row) return;
    dropGap_ = row;
    viewport()->update();
}

void KTTasksTableView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (dropGap_ < 0 || !model()) return;
    const int rows = model()->rowCount();
    // A gap at the row count has no row to sit on, so the line goes under the last one; in an
    // empty list it stays at the top.
    int y = 0;
    if (dropGap_ < rows) {
        y = visualRect(model()->index(dropGap_, 0)).top();
    } else if (rows > 0) {
        y = visualRect(model()->index(rows - 1, 0)).bottom() + 1;
    }
    QPainter painter(viewport());
    painter.fillRect(QRect(0, y - 1, viewport()->width(), 2),
                     colorNamed("todo_done_tint_color", applicationRed()));
}
