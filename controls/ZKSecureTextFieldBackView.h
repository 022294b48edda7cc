#pragma once

#include <QColor>
#include <QWidget>

// The rounded, bordered box of a ZKTextField for a field placed on top of it.
class ZKSecureTextFieldBackView : public QWidget {
    Q_OBJECT

  public:
    explicit ZKSecureTextFieldBackView(QWidget* parent = nullptr);

    // Invalid (none) draws light grey.
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    // Invalid (none) leaves the inside unfilled.
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor borderColor_;
    QColor backgroundColor_;
};
