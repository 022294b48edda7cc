#pragma once

#include <QObject>
#include <QPlainTextEdit>
#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;

// The text view or field that pastes, as its paste delegate sees it.
class ZKTextInputView {
  public:
    virtual ~ZKTextInputView() = default;
    // Length of the text in UTF-16 units.
    virtual std::uint64_t numberOfCharacters() const = 0;
    // Start of the selection; 0 for a field that is not being edited.
    virtual std::uint64_t caretPosition() const = 0;
    virtual QWidget* view() const = 0;
};

// Told before and after a paste, and may replace it. Every method is optional: the questions
// answer nullopt when the delegate has no opinion.
class ZKTextInputViewPasteDelegate {
  public:
    virtual ~ZKTextInputViewPasteDelegate() = default;
    virtual void textInputViewWillPaste(ZKTextInputView&) {}
    virtual void textInputViewDidPaste(ZKTextInputView&) {}
    // Runs in place of the paste when the delegate declines the default one.
    virtual void textInputCustomPaste(ZKTextInputView&) {}
    virtual std::optional<bool> textInputViewShouldPasteUsingDefaultOperations(ZKTextInputView&) {
        return std::nullopt;
    }
    // YES ends the editing (focus moves to the view's parent) before the paste.
    virtual std::optional<bool> textInputViewShouldBreakEditingAfterPaste(ZKTextInputView&) {
        return std::nullopt;
    }
};

// Runs one paste through the delegate: break editing, will, the default paste (`defaultPaste`) or
// the custom one, did. Without a delegate it is the default paste alone.
void interceptPaste(ZKTextInputView& view, ZKTextInputViewPasteDelegate* delegate,
                    const std::function<void()>& defaultPaste);

// Gives a line edit a paste delegate (null removes it); the field does not own it, and its owner
// clears it before letting it go. Catches the paste shortcut, the context menu's Paste and the
// middle-click paste of the selection.
void setCopyPasteDelegate(QLineEdit* field, ZKTextInputViewPasteDelegate* delegate);
ZKTextInputViewPasteDelegate* copyPasteDelegate(const QLineEdit* field);

// A text view whose every paste (shortcut, menu, middle click, `paste()`) runs through its paste
// delegate; dropping text is not a paste.
class ZKTextView : public QPlainTextEdit, public ZKTextInputView {
    Q_OBJECT

  public:
    explicit ZKTextView(QWidget* parent = nullptr);

    ZKTextInputViewPasteDelegate* copyPasteDelegate() const { return delegate_; }
    void setCopyPasteDelegate(ZKTextInputViewPasteDelegate* delegate) { delegate_ = delegate; }

    std::uint64_t numberOfCharacters() const override;
    std::uint64_t caretPosition() const override;
    QWidget* view() const override { return const_cast<ZKTextView*>(this); }

  protected:
    // The paste the delegate may run or replace, and what a drop inserts.
    virtual void insertFromMimeDataByDefault(const QMimeData* source);
    void insertFromMimeData(const QMimeData* source) final;
    void dropEvent(QDropEvent* event) override;

  private:
    ZKTextInputViewPasteDelegate* delegate_ = nullptr;
    bool dropping_ = false;
};
