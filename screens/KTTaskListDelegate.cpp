/*
 * Paints the task table's rows and runs the title editor. Each paint builds a short-lived cell
 * from the logic's row and the selection state, and the tool tip code builds the same cell, so
 * both agree on what is shown. Editing runs from createEditor through the first fill to commit and
 * close, and the typed text leaves as signals and is not written to the model here. The index's
 * row number is used directly as the logic's row number, so model and logic must list the same
 * rows.
 */
#include "screens/KTTaskListDelegate.h"

#include "platform/desktop/PlainToolTip.h"
#include "screens/logic/KTTasksViewControllerLogic.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolTip>

namespace {

// An index without this role reads as 0, which is TaskRow.
bool isHeader(const QModelIndex& index) {
    return index.data(KTTaskListDelegate::RowKindRole).toInt() == KTTaskListDelegate::HeaderRow;
}

} // namespace

KTTaskListDelegate::KTTaskListDelegate(const KTTasksViewControllerLogic& logic, QObject* parent)
    : QStyledItemDelegate(parent), logic_(logic) {}

void KTTaskListDelegate::updateColors() {
    rowView_.updateColors();
    header_.updateColors();
}

KTTaskCell KTTaskListDelegate::cellFor(const QModelIndex& index, bool selected) const {
    KTTaskCell cell;
    const auto row = static_cast<std::size_t>(index.row());
    // For a header, or a row beyond the logic's current count, the cell stays unconfigured: its id
    // is empty, and hitAt() then finds no control.
    if (index.isValid() && row < logic_.rowCount() && logic_.row(row).kind == KTTasksRow::Kind::Task)
        cell.configure(logic_.content(row), logic_.row(row).taskId);
    cell.setSelected(selected);
    return cell;
}

void KTTaskListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (isHeader(index)) {
        // paint() is const, so the title is set on a copy; header_ itself only carries the shared
        // colours.
        KTDateHeaderViewCell header = header_;
        header.setSectionTitle(index.data(Qt::DisplayRole).toString());
        header.paint(*painter, option.rect);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    rowView_.paint(*painter, option.rect, selected, option.state & QStyle::State_Active);
    // The view sets this state for the row whose editor is open; without the check the old title
    // would be painted beneath the editor.
    const bool editing = option.state & QStyle::State_Editing;
    cellFor(index, selected).paint(*painter, option.rect, editing);
}

QSize KTTaskListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A height set in the model wins, which is how a single row can be taller than the rest.
    const QVariant hint = index.data(Qt::SizeHintRole);
    return hint.isValid() ? hint.toSize() : QStyledItemDelegate::sizeHint(option, index);
}

QWidget* KTTaskListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const {
    auto* editor = new QPlainTextEdit(parent);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    editor->setTabChangesFocus(true);
    editor->setFont(KTTaskCell::titleFont());
    // With no frame and no document margin the text starts at the corner of the title's rectangle.
    editor->document()->setDocumentMargin(0);
    // createEditor() is const, but emitting the signal needs a non-const object.
    auto* self = const_cast<KTTaskListDelegate*>(this);
    connect(editor, &QPlainTextEdit::textChanged, self,
            [self, editor] { emit self->editorTextChanged(editor->toPlainText()); });
    return editor;
}

void KTTaskListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = static_cast<QPlainTextEdit*>(editor);
    // Only the first fill: the view fills again when the row's data changes meanwhile.
    if (field->property("filled").toBool()) return;
    // Set before the text goes in: setPlainText() emits textChanged, and if a listener changes the
    // row's data the view may call this again.
    field->setProperty("filled", true);
    field->setPlainText(nextEditorEmpty_ ? QString() : index.data(Qt::EditRole).toString());
    // The request counts for one editor; the next one opens with the title again.
    nextEditorEmpty_ = false;
    field->selectAll();
}

// Leaves the model untouched: whoever receives titleEdited decides what is stored.
void KTTaskListDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
    emit const_cast<KTTaskListDelegate*>(this)->titleEdited(
        static_cast<QPlainTextEdit*>(editor)->toPlainText());
}

void KTTaskListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    // A blank cell will do, because the title's rectangle depends on the row alone: a row at (0,
    // 80) and 40 high puts the editor at (38, 87), 165 by 26.
    editor->setGeometry(KTTaskCell().titleRect(option.rect));
}

bool KTTaskListDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Each ends editing and keeps what was typed.
            emit commitData(editor);
            // Must follow the commit, since closing lets the view dispose of the editor and its
            // text. NoHint keeps the view from opening an editor on another row, as Tab would by
            // default.
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        default:
            break;
        }
    }
    // Other events keep Qt's handling, including commit and close when the editor loses the focus.
    return QStyledItemDelegate::eventFilter(object, event);
}

bool KTTaskListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid() && !isHeader(index)) {
        // Qt sets no selected state for help events: the selection model says what was painted.
        const bool selected = view->selectionModel() && view->selectionModel()->isSelected(index);
        const KTTaskCell cell = cellFor(index, selected);
        // A selected to-do row shows no count, so its tool tip is the row's, even over that place.
        if (cell.showsCount() && cell.countRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), plainToolTip(cell.countText()), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
