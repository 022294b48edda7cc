/*
 * Feeds the tag table from its own copy of the titles, while each check state is asked of the
 * logic by title whenever a view wants it. A reload swaps the copy inside a model reset.
 */
#include "screens/HVFilterTagsModel.h"

#include "screens/logic/HVFilterControllerLogic.h"

int HVFilterTagsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant HVFilterTagsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= titles_.size()) return {};
    const QString& title = titles_[index.row()];
    if (role == Qt::DisplayRole) return title;
    if (role == Qt::CheckStateRole)
        return logic_.isTitleShown(title.toStdString()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

Qt::ItemFlags HVFilterTagsModel::flags(const QModelIndex& index) const {
    // Without ItemIsUserCheckable the view draws the box but never toggles it itself.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void HVFilterTagsModel::reload() {
    beginResetModel();
    titles_.clear();
    for (std::size_t row = 0, rows = logic_.numberOfRows(); row < rows; ++row)
        titles_.append(QString::fromStdString(logic_.titleAtRow(row)));
    endResetModel();
}

void HVFilterTagsModel::reloadChecks() {
    // With no rows the last index would be row -1, so nothing is emitted.
    if (!titles_.isEmpty()) emit dataChanged(index(0), index(int(titles_.size()) - 1), {Qt::CheckStateRole});
}
