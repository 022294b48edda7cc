#pragma once

#include <QColor>
#include <QPushButton>

// The rate prompt's button: a rounded fill (radius 9) under its title, darker while pressed.
class ZKRateButton : public QPushButton {
    Q_OBJECT

  public:
    explicit ZKRateButton(QWidget* parent = nullptr);

    // Unset: 0x6590C1.
    QColor buttonColor() const { return buttonColor_.isValid() ? buttonColor_ : QColor(0x65, 0x90, 0xC1); }
    void setButtonColor(const QColor& color);
    QColor currentButtonColor() const;
    void setTitleColor(const QColor& color);
    // The same hue, saturation and alpha at 0.8 of the brightness.
    static QColor makeDarkerColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QColor buttonColor_;
    QColor currentButtonColor_;
    QColor titleColor_ = Qt::white;
};
