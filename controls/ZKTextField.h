#pragma once

#include <QColor>
#include <QLineEdit>
#include <optional>

// A single-line field that draws its own white, rounded, bordered box and keeps its centred text
// 5 pt in from the edges, in the application font at `fontSize`.
class ZKTextField : public QLineEdit {
    Q_OBJECT

  public:
    explicit ZKTextField(QWidget* parent = nullptr);

    qint64 verticalAlignment() const { return verticalAlignment_; }
    // Kept and redrawn; the text is centred whatever it says.
    void setVerticalAlignment(qint64 alignment);

    double fontSize() const { return fontSize_; }
    // The text and the placeholder take the new size.
    void setFontSize(double size);

    QString placeholderString() const { return placeholderText(); }
    // None keeps the placeholder there is; a text is shown in light grey at `fontSize`.
    void setPlaceholderString(const std::optional<QString>& placeholder);

    QColor textColor() const;
    void setTextColor(const QColor& color);

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    // Only the box's fill follows: white when on, clear when off. Whether the text can be edited
    // stays as it was set (setReadOnly).
    void setEditable(bool editable);

    // Invalid (none) draws light grey. Takes effect at the next redraw.
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color) { borderColor_ = color; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Whether the field draws its box behind the text.
    virtual bool drawsBox() const { return true; }
    // The text rectangle for the field's y-up bounds, its line `cellHeight` high on its y edge.
    virtual QRectF textRectForBounds(const QRectF& bounds, double cellHeight) const;
    // Places the text line where textRectForBounds says.
    void updateTextMargins();

  private:
    void configureWithSettings();

    qint64 verticalAlignment_ = 2;
    double fontSize_ = 14;
    QColor backgroundColor_ = Qt::white;
    QColor borderColor_;
};
