#pragma once

#include <QFrame>
#include <functional>

class QListView;
class ZKPopUpListModel;

// The drop list of a ZKPopUpView: a pop-up window with a scrolling list that draws only the rows
// in sight, asking its model for those alone. The current element carries a check mark. Up and
// Down move over the rows that can be chosen, Return or a click chooses, a command's shortcut runs
// it, Escape or a click outside closes. A choice closes the list first, then reports the row.
class ZKPopUpList : public QFrame {
    Q_OBJECT

  public:
    explicit ZKPopUpList(QWidget* parent);

    ZKPopUpListModel* model() const { return model_; }
    QListView* listView() const { return list_; }

    // Shows the list with its top-left corner at `at` (global), at least `minimumWidth` wide and
    // within the screen, the checked element current and in sight.
    void popUpAt(QPoint at, int minimumWidth);
    // Chooses the row as a click would; rows that cannot be chosen are ignored.
    void activate(int row);
    // A row's rectangle in global coordinates (empty when out of sight).
    QRect globalRowRect(int row) const;

    std::function<void(int row)> onChosen;
    std::function<void()> onHidden;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // The next row from `row` in the direction (+1 or -1) that can be chosen, or `row`.
    int choosableFrom(int row, int step) const;
    int preferredWidth() const;

    ZKPopUpListModel* model_;
    QListView* list_;
    QPoint pointerAtOpening_;
};
