#pragma once

#include <QAbstractListModel>

class KTTasksViewControllerLogic;

// The task table's rows as the logic's last reload holds them: task rows (selectable, dragged in
// To Do, renamed unless they show the default task) and day headers. Nothing is copied: a reload
// resets the model, a changed row reports its data and height changed. Titles are plain text,
// tool tips too.
class KTTasksTableModel : public QAbstractListModel {
    Q_OBJECT

  public:
    explicit KTTasksTableModel(const KTTasksViewControllerLogic& logic, QObject* parent = nullptr);

    // The logic reloaded its rows.
    void reload();
    // One row's look or height changed.
    void rowChanged(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

  private:
    const KTTasksViewControllerLogic& logic_;
};
