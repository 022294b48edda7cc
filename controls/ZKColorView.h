#pragma once

#include <QColor>
#include <QWidget>

// Fills its bounds with `backgroundColor`; an invalid colour fills nothing.
class ZKColorView : public QWidget {
    Q_OBJECT

  public:
    explicit ZKColorView(QWidget* parent = nullptr) : QWidget(parent) {}

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor backgroundColor_;
};
