#pragma once

#include <QLabel>

// A one-line plain-text label that shows as much of its text as fits and ends it with "…" where
// it does not, instead of cutting it mid-letter at its edge. The whole text stays in fullText() and
// is the tool tip while it is shortened.
class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    const QString& fullText() const { return fullText_; }
    void setFullText(const QString& text);

    // Takes no room of its own: it shows what fits in the room it is given.
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void elide();

    QString fullText_;
};
