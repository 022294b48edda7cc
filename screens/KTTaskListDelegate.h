#pragma once

#include "screens/KTDateHeaderViewCell.h"
#include "screens/KTTaskCell.h"
#include "screens/KTTaskRowView.h"

#include <QStyledItemDelegate>
#include <string>

class KTTasksViewControllerLogic;

// Paints the task table's rows (row view, then a task cell or a day header) and hosts the one
// title editor the table has: a plain-text field on the edited row only. Return, Enter, Escape,
// Tab and Back-tab end editing and keep the text; so does leaving the field.
class KTTaskListDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    // Rows are read from the logic's last reload.
    explicit KTTaskListDelegate(const KTTasksViewControllerLogic& logic, QObject* parent = nullptr);

    // Takes the named colours again (after an appearance change).
    void updateColors();
    // The next editor opens empty (a new task) instead of with the title.
    void setNextEditorEmpty(bool empty) { nextEditorEmpty_ = empty; }
    // The cell of a task row as painted for that index (selected or not), for hit tests and the popover.
    KTTaskCell cellFor(const QModelIndex& index, bool selected) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Roles the delegate reads from the model.
    enum Role { RowKindRole = Qt::UserRole + 1 };
    enum RowKind { TaskRow = 0, HeaderRow = 1 };

  signals:
    // The editor's text after each change (the row's height follows it).
    void editorTextChanged(const QString& text);
    // The editor's text as editing ends (not yet trimmed); the editor closes next.
    void titleEdited(const QString& text);

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    // The count's tool tip is the count; elsewhere the row's (its title).
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  private:
    const KTTasksViewControllerLogic& logic_;
    KTTaskRowView rowView_;
    KTDateHeaderViewCell header_;
    mutable bool nextEditorEmpty_ = false;
};
