#pragma once

#include <QListView>
#include <optional>

class QMimeData;

// What the task table asks of its owner (the task list screen). Rows are the rows as shown when
// the gesture happened.
class KTTasksTableViewDelegate {
  public:
    virtual ~KTTasksTableViewDelegate() = default;
    // Space with a row selected; answers whether it acted (else Space goes on as usual).
    virtual bool tableViewSpacePressedForRow(int row) = 0;
    // The start of a drag of that row: its payload, or nullptr to refuse the drag.
    virtual QMimeData* tableViewWriteRow(int row) = 0;
    // Whether a drop there may land: above `row` (the row count: below the last), or onto it.
    virtual bool tableViewValidateDrop(const QMimeData& data, int row, bool onRow) = 0;
    virtual bool tableViewAcceptDrop(const QMimeData& data, int row) = 0;
    // A right click, or a click with Control, at that point of the viewport.
    virtual void tableViewShowContextMenu(QPoint position) = 0;
    // A left press at that point of the viewport, before it selects: what a click does is decided
    // on the rows as the user saw them.
    virtual void tableViewPressed(QPoint position) = 0;
    // That press ended: released at that point, or by a drag (none; no click).
    virtual void tableViewReleased(std::optional<QPoint> position) = 0;
};

// The one-column task table: Space toggles done, right click and Control+click open the context
// menu, and rows are dragged with a payload of the owner's making. The outer quarters of a row
// propose a drop above or below it, its middle a drop onto it. A drag starts only after the
// pointer moved the platform's drag distance with the button held.
class KTTasksTableView : public QListView {
    Q_OBJECT

  public:
    explicit KTTasksTableView(QWidget* parent = nullptr);

    void setTableDelegate(KTTasksTableViewDelegate* delegate) { tableDelegate_ = delegate; }
    // Where a drop at that viewport point is proposed: above `row` (the row count below the
    // last row), or onto `row`.
    struct DropTarget {
        int row = 0;
        bool onRow = false;
    };
    DropTarget dropTargetAt(QPoint position) const;
    // Whether a drag started here is running.
    bool isDragging() const { return dragging_; }
    // Whether the left button went down in the table and has not come up yet.
    bool isPressed() const { return pressed_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Whether the owner takes a drop there; shows the gap it would land in.
    bool validate(const QMimeData& data, QPoint position);
    void showDropGap(int row);

    KTTasksTableViewDelegate* tableDelegate_ = nullptr;
    int dropGap_ = -1;
    bool dragging_ = false;
    bool pressed_ = false;
};
