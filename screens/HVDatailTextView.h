#pragma once

#include <QPlainTextEdit>
#include <functional>

// The multi-line text field of the detail editor's rows. Window shortcuts keep working while it
// types, except Backspace, Delete, Space and Ctrl+V, which always edit the field. Pastes take
// plain text only. In digits-only mode it takes ASCII digits alone, at most `maximumDigits`;
// rejected input beeps and changes nothing.
class HVDatailTextView : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit HVDatailTextView(QWidget* parent = nullptr);

    bool onlyDigits() const { return onlyDigits_; }
    void setOnlyDigits(bool only) { onlyDigits_ = only; }
    // -1: no limit.
    int maximumDigits() const { return maximumDigits_; }
    void setMaximumDigits(int maximum) { maximumDigits_ = maximum; }

    // Return and Escape: the owner ends editing. Tab: the next row takes the focus.
    std::function<void()> onEndEditingCommand;
    std::function<void()> onNextKeyView;
    std::function<void()> onFocusIn;
    // Focus moved to another widget of the window (not to a menu or another window).
    std::function<void()> onFocusMovedAway;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Inserts typed text, refusing what digits-only mode does not take.
    bool acceptsTyped(const QString& text) const;
    void keepMaximumDigits();

    bool onlyDigits_ = false;
    int maximumDigits_ = -1;
};
