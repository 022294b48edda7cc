#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

// A flat button showing only its title, in its own font, colour and alignment, as plain text.
// With a border colour it is edged by a 1 pt line. While pressed the title is drawn fainter.
class HVTitleButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit HVTitleButton(QWidget* parent = nullptr);

    void setTitle(const QString& title, const QFont& font, const QColor& color, Qt::Alignment alignment);
    QColor titleColor() const { return titleColor_; }
    Qt::Alignment titleAlignment() const { return alignment_; }
    // Invalid (none) draws no edge.
    void setBorderColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor titleColor_;
    QColor borderColor_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};
