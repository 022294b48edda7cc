#pragma once

#include <QAbstractListModel>
#include <QStringList>

class HVFilterControllerLogic;

// The rows of the filter panel's tag table as the logic last gave them: the titles are taken at
// each reload, so a click acts on the title the user saw; the check boxes are read live.
class HVFilterTagsModel : public QAbstractListModel {
    Q_OBJECT

  public:
    HVFilterTagsModel(HVFilterControllerLogic& logic, QObject* parent = nullptr)
        : QAbstractListModel(parent), logic_(logic) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Empty past the end.
    QString titleAt(int row) const { return row >= 0 && row < titles_.size() ? titles_[row] : QString(); }
    // Takes the rows afresh.
    void reload();
    // Every check box may have changed; the rows did not.
    void reloadChecks();

  private:
    HVFilterControllerLogic& logic_;
    QStringList titles_;
};
