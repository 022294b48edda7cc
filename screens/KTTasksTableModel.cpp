/*
 * Serves the logic's rows to the list view without storing them: answers are read from the logic
 * at the moment of the call. The logic must therefore hold its new rows before reload is called,
 * and an index kept from earlier is checked against the current row count before it is used.
 */
#include "screens/KTTasksTableModel.h"

#include "platform/desktop/Localized.h"
#include "platform/desktop/PlainToolTip.h"
#include "screens/KTDateHeaderViewCell.h"
#include "screens/KTTaskListDelegate.h"
#include "screens/logic/KTTasksViewControllerLogic.h"

#include <QSize>

KTTasksTableModel::KTTasksTableModel(const KTTasksViewControllerLogic& logic, QObject* parent)
    : QAbstractListModel(parent), logic_(logic) {}

// Nothing stands between begin and end because the logic has already swapped its rows. Attached
// views drop their selection, which the caller has to restore.
void KTTasksTableModel::reload() {
    beginResetModel();
    endResetModel();
}

// Names no roles, so views take title, tool tip and height as changed; a row outside the list is
// ignored.
void KTTasksTableModel::rowChanged(int row) {
    if (row < 0 || row >= rowCount()) return;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

int KTTasksTableModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(logic_.rowCount());
}

QVariant KTTasksTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const KTTasksRow& shown = logic_.row(row);
    const bool task = shown.kind == KTTasksRow::Kind::Task;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (task) return QString::fromStdString(logic_.content(row).title);
        return shown.kind == KTTasksRow::Kind::DayHeader ? KTDateHeaderViewCell::dateTitle(shown.date)
                                                         : localized("Other");
    case Qt::ToolTipRole:
        return task ? plainToolTip(QString::fromStdString(logic_.content(row).title)) : QVariant();
    case Qt::SizeHintRole:
        return QSize(0, static_cast<int>(logic_.rowHeight(row)));
    case KTTaskListDelegate::RowKindRole:
        return task ? KTTaskListDelegate::TaskRow : KTTaskListDelegate::HeaderRow;
    default:
        return {};
    }
}

Qt::ItemFlags KTTasksTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    const auto row = static_cast<std::size_t>(index.row());
    if (!logic_.canSelectRow(row)) return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (logic_.state() == KTTasksViewControllerLogic::ToDo) flags |= Qt::ItemIsDragEnabled;
    if (!logic_.isDefaultTaskRow(row)) flags |= Qt::ItemIsEditable;
    return flags;
}
