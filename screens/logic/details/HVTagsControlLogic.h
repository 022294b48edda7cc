#pragma once

#include "platform/foundation/Scheduler.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVTagsControlDelegate;

// What the tags control decides, without its widgets: whether its drop-down list is shown (kept
// here, so a late text refresh never leaves a list that cannot reopen), the list's highlight, the
// debounced report of the typed text, and which name Return, a click or the end of editing adds.
class HVTagsControlLogic {
  public:
    // The control's widgets.
    class View {
      public:
        virtual ~View() = default;
        virtual void showTagsList() = 0;
        virtual void hideTagsList() = 0;
        // The offer or the highlight changed.
        virtual void reloadTagsList() = 0;
        virtual std::string entryText() const = 0;
        virtual void clearEntry() = 0;
        // The entry gives up the focus, which ends its editing (entryDidEndEditing follows).
        virtual void endEditing() = 0;
        // The entry still edits (an alert's focus change may have ended it meanwhile).
        virtual bool isEditing() const = 0;
        // Tab: the next row takes the focus.
        virtual void moveNextResponder() = 0;
    };

    enum class Command { MoveDown, MoveUp, Cancel, InsertTab, InsertBacktab, InsertNewline, Other };

    static constexpr double kRefreshDelay = 0.4;
    static constexpr double kClickDelay = 0.1;

    explicit HVTagsControlLogic(View& view) : view_(view) {}
    ~HVTagsControlLogic();
    HVTagsControlLogic(const HVTagsControlLogic&) = delete;
    HVTagsControlLogic& operator=(const HVTagsControlLogic&) = delete;

    // Not owned; cleared by its owner.
    void setDelegate(HVTagsControlDelegate* delegate) { delegate_ = delegate; }
    // The names the list offers; a new offer drops the highlight.
    void setTagsToAdd(std::vector<std::string> names);
    const std::vector<std::string>& tagsToAdd() const { return tagsToAdd_; }

    bool isListShown() const { return shown_; }
    std::optional<std::size_t> selectedRow() const { return selected_; }

    void entryDidBecomeFirstResponder() { showTagsList(); }
    // Opens the list; the text reaches the delegate once typing pauses for kRefreshDelay.
    void entryTextDidChange();
    // Adds the highlighted name while the list is shown, else the typed text.
    void entryDidEndEditing();
    // Answers whether the command was handled here; Tab is left to the field as well.
    bool doCommand(Command command);
    // A click on a list row: the name shown there is added kClickDelay later.
    void listRowClicked(std::size_t row);
    // A click elsewhere in the application while the list is shown.
    void clickOutside();

    void showTagsList();
    void hideTagsList();

  private:
    void moveSelectionOn(int step);
    void confirmTag(const std::string& name);
    void addChosenTag(const std::string& name);

    View& view_;
    HVTagsControlDelegate* delegate_ = nullptr;
    std::vector<std::string> tagsToAdd_;
    bool shown_ = false;
    std::optional<std::size_t> selected_;
    CancelHandle pendingRefresh_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(); // delayed calls hold it weakly
};
