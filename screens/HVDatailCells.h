#pragma once

#include "controls/ZKCDatePickerProtocol.h"
#include "platform/desktop/TextPaste.h"
#include "screens/HVCustomCell.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class HelpPopover;
class HVDatailTextView;
class HVPopUpButton;
class HVTagsControl;
class HVTagsControlDelegate;
class QCheckBox;
class QToolButton;
class ZKCDatePicker;

// Title and notes: a multi-line text stored when editing ends. Return and Escape end it. The cell
// is its text view's paste delegate: pasted addresses become links at once.
class HVTextCellView : public HVCustomCell, public ZKTextInputViewPasteDelegate {
  public:
    HVTextCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent = nullptr);
    void setTitleValue(const QString& title, const Value& value, bool hasTask) override;
    void makeFirstResponder() override;
    void storeWithoutEnding() override;
    void setEditable(bool editable);
    HVDatailTextView* textView() const { return textView_; }
    // The row's height for its text at the cell's width.
    int heightForText() const;

  protected:
    Value editedValue() const override;
    // Addresses typed meanwhile become links.
    void didStore(const Value& stored) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void textInputViewDidPaste(ZKTextInputView&) override;
    HVDatailTextView* textView_;
};

// Estimated and completed intervals: at most four ASCII digits, stored when editing ends.
class HVIntervalsCellView : public HVCustomCell {
  public:
    HVIntervalsCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent = nullptr);
    void setTitleValue(const QString& title, const Value& value, bool hasTask) override;
    void makeFirstResponder() override;
    HVDatailTextView* textView() const { return textView_; }

  protected:
    Value editedValue() const override;
    void didStore(const Value& stored) override;

  private:
    void updateValue(const Value& value);
    HVDatailTextView* textView_;
};

// The work type: a pop-up of "Default", the work types and "Add Work Type", and a help button.
class HVTaskWorkTypeCellView : public HVCustomCell {
  public:
    // Work types as (id, title), in order.
    using WorkTypes = std::vector<std::pair<std::string, std::string>>;

    HVTaskWorkTypeCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent = nullptr);
    // Before each fill; no `createWorkType` leaves "Add Work Type" out.
    void configurate(const WorkTypes& types, std::function<void()> createWorkType);
    void setTitleValue(const QString& title, const Value& value, bool hasTask) override;
    void makeFirstResponder() override;
    HVPopUpButton* popUpButton() const { return popUp_; }
    QToolButton* helpButton() const { return helpButton_; }
    HelpPopover& help() const { return *help_; }

  protected:
    Value editedValue() const override { return Value(); }

  private:
    void didChooseItem();
    HVPopUpButton* popUp_;
    QToolButton* helpButton_;
    HelpPopover* help_; // owned by the button
    std::function<void()> createWorkType_;
    QString cachedWorkTypeID_;
    bool filling_ = false;
};

// "Due date" and "All day": each click is stored at once.
class HVTwoChecksCellView : public HVCustomCell {
  public:
    HVTwoChecksCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent = nullptr);
    void setStates(bool dueDate, bool allDay, bool hasTask);
    void setTitleValue(const QString&, const Value& value, bool hasTask) override;
    void makeFirstResponder() override;
    QCheckBox* dueDateCheckBtn() const { return dueDate_; }
    QCheckBox* allDayCheckBtn() const { return allDay_; }

  protected:
    Value editedValue() const override { return Value(); }
    bool focusNextPrevChild(bool next) override;

  private:
    QCheckBox* dueDate_;
    QCheckBox* allDay_;
};

// The due date: a picked date is stored at once.
class HVDateCellView : public HVCustomCell, private ZKCDatePickerProtocol {
  public:
    HVDateCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent = nullptr);
    void setTitleValue(const QString&, const Value& value, bool hasTask) override;
    void makeFirstResponder() override;
    ZKCDatePicker* datePicker() const { return picker_; }

  protected:
    Value editedValue() const override { return Value(); }

  private:
    void datePickerDidChangeDate(QWidget* reporter, double date) override;
    bool respondsToMoveResponderToNextView() const override { return true; }
    void moveResponderToNextView() override { delegate().customCellNextKeyView(*this); }

    ZKCDatePicker* picker_;
};

// The tags: the tags control, whose end of editing adds a typed name.
class HVTagsCellView : public HVCustomCell {
  public:
    HVTagsCellView(std::string key, HVCustomCellDelegate& delegate, QWidget* parent = nullptr);
    void setTagsViewDelegate(HVTagsControlDelegate* delegate);
    void setTitleValue(const QString& title, const Value& value, bool hasTask) override;
    void makeFirstResponder() override;
    // The room above the control plus the height it needs.
    int cellHeight() const;
    HVTagsControl* tagsView() const { return tagsView_; }

  protected:
    Value editedValue() const override { return Value(); }
    void store() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    HVTagsControl* tagsView_;
};
