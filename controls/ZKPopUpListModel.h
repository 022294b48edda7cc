#pragma once

#include <QAbstractListModel>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The rows of a pop-up's drop list: its elements, each asked for only when a row is drawn or read,
// then its commands, a command optionally after a separator row. The element count is taken when
// the rows are set, so a long list costs nothing until its rows show.
class ZKPopUpListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role { KindRole = Qt::UserRole, ShortcutRole, CheckedRole };
    enum Kind { Element, Separator, Command };
    struct Action {
        QString title;
        QKeySequence shortcut;
        bool separatorBefore = false;
    };
    using Titles = std::function<QString(qint64 index)>;

    explicit ZKPopUpListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // New rows: `count` elements whose titles `titles` answers, then the commands. `checked` is the
    // element shown with a check mark (none when out of range).
    void setRows(qint64 count, Titles titles, std::vector<Action> commands, qint64 checked);
    // The element a row shows, if it shows one.
    std::optional<qint64> elementAt(int row) const;
    // The position of the command a row shows in the commands given, if it shows one.
    std::optional<std::size_t> commandAt(int row) const;
    const std::vector<Action>& commands() const { return commands_; }
    // The row of the command with this shortcut, or -1.
    int commandRowForShortcut(const QKeySequence& keys) const;
    // The row of the checked element, or -1.
    int checkedRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    Kind kindAt(int row) const;

    int elementRows_ = 0;
    Titles titles_;
    std::vector<Action> commands_;
    // Per row after the elements: the command's position, or none for a separator.
    std::vector<std::optional<std::size_t>> tail_;
    qint64 checked_ = -1;
};
