/*
 * Adapts the news centre to Qt's model interface without keeping a copy of the list. Row counts
 * are read from the centre on demand and heights from the callback, so after either changes the
 * matching notification must be sent or the view keeps its old layout.
 */
#include "services/ui/ZKNewsListModel.h"

#include "services/ZKNewsCenter.h"

#include <QSize>

ZKNewsListModel::ZKNewsListModel(ZKNewsCenter& center, std::function<int(int row)> rowHeight, QObject* parent)
    : QAbstractListModel(parent), center_(center), rowHeight_(std::move(rowHeight)) {}

int ZKNewsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(center_.numberOfNews());
}

QVariant ZKNewsListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role == Qt::SizeHintRole) return QSize(0, rowHeight_(index.row()));
    return {};
}

void ZKNewsListModel::reload() {
    // Nothing changes between the two calls because the centre already holds the new list. The
    // reset makes attached views drop their selection and index widgets.
    beginResetModel();
    endResetModel();
}

void ZKNewsListModel::heightsChanged() {
    // Unlike a reset, this makes the view ask for size hints again while rows, selection and cells
    // stay.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}
