/*
 * Lays out one flat run of rows: elements first, each in the row of its index, then a tail built
 * from the commands, with an empty entry for a separator. `setRows()` replaces everything within a
 * model reset; the lookups and `data()` work from the element count and the tail, and a title is
 * asked for afresh at each read.
 */
#include "controls/ZKPopUpListModel.h"

#include "platform/desktop/PlainToolTip.h"

#include <algorithm>
#include <limits>
#include <utility>

// Three elements and two commands, the second with a separator, give a tail of {0, none, 1}: rows
// 0 to 2 are elements, 3 and 5 commands, 4 the separator. `titles` is kept and must stay callable
// until the next call.
void ZKPopUpListModel::setRows(qint64 count, Titles titles, std::vector<Action> commands, qint64 checked) {
    beginResetModel();
    titles_ = std::move(titles);
    commands_ = std::move(commands);
    tail_.clear();
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (commands_[i].separatorBefore) tail_.push_back(std::nullopt);
        tail_.push_back(i);
    }
    // A view counts its rows in int.
    const qint64 room = std::numeric_limits<int>::max() - qint64(tail_.size());
    elementRows_ = int(std::clamp<qint64>(count, 0, room));
    checked_ = checked;
    endResetModel();
}

std::optional<qint64> ZKPopUpListModel::elementAt(int row) const {
    if (row < 0 || row >= elementRows_) return std::nullopt;
    return row;
}

std::optional<std::size_t> ZKPopUpListModel::commandAt(int row) const {
    const qint64 tail = qint64(row) - elementRows_;
    if (row < 0 || tail < 0 || tail >= qint64(tail_.size())) return std::nullopt;
    return tail_[std::size_t(tail)];
}

int ZKPopUpListModel::commandRowForShortcut(const QKeySequence& keys) const {
    // An empty shortcut is skipped; of two equal ones the first wins.
    for (std::size_t tail = 0; tail < tail_.size(); ++tail)
        if (tail_[tail] && !commands_[*tail_[tail]].shortcut.isEmpty() && commands_[*tail_[tail]].shortcut == keys)
            return elementRows_ + int(tail);
    return -1;
}

int ZKPopUpListModel::checkedRow() const {
    return checked_ >= 0 && checked_ < elementRows_ ? int(checked_) : -1;
}

ZKPopUpListModel::Kind ZKPopUpListModel::kindAt(int row) const {
    if (elementAt(row)) return Element;
    // A row out of range also answers Separator, which `flags()` makes unselectable.
    return commandAt(row) ? Command : Separator;
}

int ZKPopUpListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : elementRows_ + int(tail_.size());
}

QVariant ZKPopUpListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int row = index.row();
    const Kind kind = kindAt(row);
    if (role == KindRole) return kind;
    if (role == CheckedRole) return kind == Element && row == checked_;
    if (kind == Separator) return {};
    if (kind == Command) {
        const Action& command = commands_[*commandAt(row)];
        if (role == Qt::DisplayRole) return command.title;
        if (role == ShortcutRole) return command.shortcut.toString(QKeySequence::NativeText);
        return {};
    }
    // Other roles return here, before the titles callback is asked.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const QString title = titles_ ? titles_(row) : QString();
    return role == Qt::DisplayRole ? title : plainToolTip(title);
}

Qt::ItemFlags ZKPopUpListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || kindAt(index.row()) == Separator) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
