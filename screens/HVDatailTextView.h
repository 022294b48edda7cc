#pragma once

#include "platform/desktop/TextPaste.h"

#include <functional>

// The multi-line text field of the detail editor's rows. Window shortcuts keep working while it
// types, except Backspace, Delete, Space and Ctrl+V, which always edit the field. Pastes take
// plain text only. In digits-only mode it takes ASCII digits alone, at most `maximumDigits`;
// rejected input beeps and changes nothing. Entered with Tab or Shift+Tab, it selects its whole
// text. With links detected, web and mail addresses are underlined and a click on one opens it on
// the desktop. Dragging selects nothing.
class HVDatailTextView : public ZKTextView {
    Q_OBJECT

  public:
    explicit HVDatailTextView(QWidget* parent = nullptr);

    bool onlyDigits() const { return onlyDigits_; }
    void setOnlyDigits(bool only) { onlyDigits_ = only; }
    // -1: no limit.
    int maximumDigits() const { return maximumDigits_; }
    void setMaximumDigits(int maximum) { maximumDigits_ = maximum; }
    void setDetectsLinks(bool detects) { detectsLinks_ = detects; }
    // Shown, plain and light grey, while the field is empty and has not the focus.
    void setPlaceholder(const QString& text);
    // Marks the addresses the text holds now; typed ones are marked when editing ends.
    void updateLinks();

    // Return and Escape: the owner ends editing; Return with a modifier types a line break. Tab:
    // the next row takes the focus.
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
    void insertFromMimeDataByDefault(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // Inserts typed text, refusing what digits-only mode does not take.
    bool acceptsTyped(const QString& text) const;
    void keepMaximumDigits();

    bool onlyDigits_ = false;
    int maximumDigits_ = -1;
    bool detectsLinks_ = false;
    QString placeholder_;
    QString pressedLink_; // a click opens a link only where it began
};
