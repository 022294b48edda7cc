/*
 * Turns typing, key commands and clicks in the tags control into calls on its view and its
 * delegate. Most events open or close the list or move its highlight; a chosen name leaves through
 * confirmTag or addChosenTag, which also empty the entry. The offer travels the other way: text
 * reported to the delegate may be answered through setTagsToAdd. Refreshes, clicks and Tab act
 * later through the scheduler and do nothing once alive_ is gone.
 */
#include "screens/logic/details/HVTagsControlLogic.h"

#include "screens/logic/details/HVTagsControlDelegate.h"

#include <algorithm>

HVTagsControlLogic::~HVTagsControlLogic() {
    pendingRefresh_.cancel();
}

void HVTagsControlLogic::setTagsToAdd(std::vector<std::string> names) {
    tagsToAdd_ = std::move(names);
    selected_.reset();
    if (shown_) view_.reloadTagsList();
}

void HVTagsControlLogic::showTagsList() {
    if (shown_) return;
    shown_ = true;
    selected_.reset();
    view_.showTagsList();
}

void HVTagsControlLogic::hideTagsList() {
    // Several paths close the list in turn, so the view is told only when the state really
    // changes.
    if (!shown_) return;
    shown_ = false;
    selected_.reset();
    view_.hideTagsList();
}

void HVTagsControlLogic::entryTextDidChange() {
    showTagsList();
    // Each change restarts the wait: changes at 0, 0.3 and 0.5 s give one report at 0.9 s, with
    // the text the entry holds by then.
    pendingRefresh_.cancel();
    std::weak_ptr<char> alive = alive_;
    pendingRefresh_ = Scheduler::main().postDelayed(kRefreshDelay, [this, alive] {
        if (!alive.lock()) return;
        if (delegate_) delegate_->tagsControlDidChangeTag(view_.entryText());
        if (shown_) view_.reloadTagsList();
    });
}

// Without a highlight either direction picks row 0. After that the ends hold: with three names,
// down from row 2 stays at 2 and up from row 0 stays at 0.
void HVTagsControlLogic::moveSelectionOn(int step) {
    if (!shown_ || tagsToAdd_.empty()) return;
    const std::size_t last = tagsToAdd_.size() - 1;
    if (!selected_)
        selected_ = 0;
    else if (step > 0)
        selected_ = std::min(*selected_ + 1, last);
    else
        selected_ = *selected_ > 0 ? *selected_ - 1 : 0;
    view_.reloadTagsList();
}

void HVTagsControlLogic::confirmTag(const std::string& name) {
    if (name.empty()) return;
    hideTagsList();
    // Taken before the delegate answers: an alert it shows takes the focus, and the end of editing
    // that brings must find nothing left to add.
    view_.clearEntry();
    if (delegate_) {
        delegate_->tagsControlAddTag(name);
        delegate_->tagsControlDidChangeTag("");
    }
}

void HVTagsControlLogic::entryDidEndEditing() {
    // Taken as a copy, because confirmTag drops the highlight and its delegate calls may replace
    // the offer.
    const std::string name =
        shown_ && selected_ && *selected_ < tagsToAdd_.size() ? tagsToAdd_[*selected_] : view_.entryText();
    confirmTag(name);
}

bool HVTagsControlLogic::doCommand(Command command) {
    switch (command) {
    case Command::MoveDown:
        moveSelectionOn(+1);
        return true;
    case Command::MoveUp:
        moveSelectionOn(-1);
        return true;
    case Command::Cancel:
        // Closing the list first drops the highlight, so the end of editing that follows takes the
        // entry's text and not the highlighted name.
        hideTagsList();
        view_.endEditing();
        return true;
    case Command::InsertTab: {
        hideTagsList();
        std::weak_ptr<char> alive = alive_;
        // Posted, not called directly: the false answer below leaves the Tab to the field, and the
        // focus moves on afterwards.
        Scheduler::main().post([this, alive] {
            if (alive.lock()) view_.moveNextResponder();
        });
        return false;
    }
    case Command::InsertBacktab:
        return true;
    case Command::InsertNewline:
        entryDidEndEditing();
        // Adding a name closed the list; it reopens so that another tag can be entered, unless the
        // focus was lost meanwhile.
        if (view_.isEditing()) showTagsList();
        return true;
    case Command::Other:
        return false;
    }
    return false;
}

void HVTagsControlLogic::addChosenTag(const std::string& name) {
    // The typed fragment goes first, or the end of editing would add it too: with "wo" typed and
    // "work" clicked, only "work" is added.
    if (!view_.entryText().empty()) {
        view_.clearEntry();
        if (delegate_) delegate_->tagsControlDidChangeTag("");
    }
    if (delegate_) delegate_->tagsControlAddTag(name);
    hideTagsList();
}

void HVTagsControlLogic::listRowClicked(std::size_t row) {
    if (!shown_ || row >= tagsToAdd_.size()) return;
    selected_ = row;
    view_.reloadTagsList();
    std::weak_ptr<char> alive = alive_;
    // The name is captured, not the row, since the offer may be replaced during the delay.
    Scheduler::main().postDelayed(kClickDelay, [this, alive, name = tagsToAdd_[row]] {
        if (alive.lock()) addChosenTag(name);
    });
}

void HVTagsControlLogic::clickOutside() {
    hideTagsList();
    view_.endEditing();
}
