#pragma once

#include <QAbstractListModel>
#include <functional>

class ZKNewsCenter;

// The news centre's list as rows for the news window's view. Rows carry no text of their own (the
// window puts a cell on each visible row); their height comes from the window.
class ZKNewsListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    ZKNewsListModel(ZKNewsCenter& center, std::function<int(int row)> rowHeight, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The list changed as a whole.
    void reload();
    // Row heights changed (a row expanded or collapsed, the width changed).
    void heightsChanged();

  private:
    ZKNewsCenter& center_;
    std::function<int(int row)> rowHeight_;
};
