#pragma once

#include <QListView>

// The filter panel's tag table: it ignores every key (no arrows, no type-select, no Space) and
// never selects or highlights a row; a click on a row is reported through `clicked`.
class HVFilterTable : public QListView {
    Q_OBJECT

  public:
    explicit HVFilterTable(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A quick second click toggles the row again, as a check box's would.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
