#pragma once

#include <QColor>
#include <QWidget>

// Fills its bounds with a back colour and takes focus.
class GUBackView : public QWidget {
    Q_OBJECT

  public:
    explicit GUBackView(QWidget* parent = nullptr);

    // The set colour, or white 0.97 when none (an invalid colour) is set.
    QColor backColor() const;
    void setBackColor(const QColor& color);
    QColor backColorToFill() const { return backColorToFill_; }
    void setBackColorToFill(const QColor& color) { backColorToFill_ = color; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor backColorToFill_;
};
