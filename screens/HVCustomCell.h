#pragma once

#include "platform/foundation/Value.h"

#include <QWidget>
#include <string>

class HVCustomCell;
class QLabel;

// What a row of the detail editor tells the editor.
class HVCustomCellDelegate {
  public:
    virtual ~HVCustomCellDelegate() = default;
    // Stores the row's value; answers what is now stored where the row shows that (the counts).
    virtual Value customCellWithKeyDidChangeValue(const std::string& key, const Value& value) = 0;
    virtual void customCellDidStartEditing(HVCustomCell& cell) = 0;
    virtual void customCellDidEndEditing(HVCustomCell& cell) = 0;
    // Tab: the next row takes the focus.
    virtual void customCellNextKeyView(HVCustomCell& cell) = 0;
    // The text changed while typing (the row's height may follow); nothing is stored.
    virtual void customCellDidChangeText(HVCustomCell&) {}
};

// One row of the detail editor: a label and the control that edits the row's field. Editing runs
// from taking the focus until endEditing, which stores the value synchronously. A row that holds
// the keys itself keeps the plain ones: no window shortcut reaches them, and Tab moves to the next row.
class HVCustomCell : public QWidget {
  public:
    HVCustomCell(std::string key, HVCustomCellDelegate& delegate, QWidget* parent = nullptr);

    const std::string& cellKey() const { return key_; }
    // Shows the value; `hasTask` false shows the empty, disabled row.
    virtual void setTitleValue(const QString& title, const Value& value, bool hasTask) = 0;
    virtual void makeFirstResponder() = 0;
    bool isEditing() const { return editing_; }
    // Stores what the row holds and leaves editing; nothing when not editing.
    void endEditing();
    // Stores what the row holds and goes on editing (a text row when the same task comes again).
    virtual void storeWithoutEnding() {}

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startEditing();
    // What endEditing stores.
    virtual Value editedValue() const = 0;
    // Stores the row's value through the delegate.
    virtual void store();
    // What was stored, for the row to show (the counts).
    virtual void didStore(const Value&) {}
    HVCustomCellDelegate& delegate() { return delegate_; }
    QLabel* titleLabel() const { return titleLabel_; }

  private:
    std::string key_;
    HVCustomCellDelegate& delegate_;
    QLabel* titleLabel_;
    bool editing_ = false;
};
