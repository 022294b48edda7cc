#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

// Draws one row of the filter panel's tag table: a check box, ticked while the tag is shown
// (Qt::CheckStateRole), and the tag's name as plain text. Rows are 21 points high and never
// drawn selected, focused or hovered.
class HVFilterCell : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int kRowHeight = 21;

    explicit HVFilterCell(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void setTagsFont(const QFont& font) { font_ = font; }
    void setTagsTextColor(const QColor& color) { textColor_ = color; }
    void setBackColor(const QColor& color) { backColor_ = color; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    QFont font_;
    QColor textColor_;
    QColor backColor_;
};
