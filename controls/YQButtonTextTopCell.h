#pragma once

#include <QPushButton>

// A push button whose title sits one point higher than the style puts it.
class YQButtonTextTopCell : public QPushButton {
    Q_OBJECT

  public:
    explicit YQButtonTextTopCell(QWidget* parent = nullptr);

    // Where the title is drawn for the given bounds.
    QRect titleRectForBounds(const QRect& bounds) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
