#pragma once

#include <QColor>
#include <QLineEdit>
#include <functional>

// The title field of a ZKPopUpView. Read-only it shows the selected title, with optional details
// in light grey, at its own point size, truncated in the middle, and lets clicks through to the
// view; editable it is a plain line edit whose Return and Escape both end the entry, as Tab does.
class ZKPopUpTitleField : public QLineEdit {
    Q_OBJECT

  public:
    explicit ZKPopUpTitleField(QWidget* parent = nullptr);

    struct Title {
        QString title;
        QString details;
        double size = 0;
        bool operator==(const Title&) const = default;
    };
    // Shows the title; text() becomes its plain form.
    void setTitle(const Title& title);
    const Title& title() const { return title_; }
    void setEditing(bool editing);

    Qt::Alignment titleAlignment = Qt::AlignLeft;
    QColor textColor = Qt::black;
    QColor backgroundColor = Qt::white;
    // Runs when Return or Escape is pressed while editing.
    std::function<void()> onFinishKey;
    // Runs when the field loses the focus while editing.
    std::function<void()> onFocusLost;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab end the entry too, also where no other widget takes the keyboard.
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    Title title_;
};

// The plain text of a title with details: "title details", or the title alone.
QString plainTitle(const QString& title, const QString& details);
