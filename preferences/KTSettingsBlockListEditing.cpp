// The block-list operations of the settings screen's logic: adding applications, typing a new
// website, deleting entries.
#include "blocker/ZKAppWebsiteBlocker.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "preferences/KTSettingsViewControllerLogic.h"
#include "util/StringHelpers.h"

#include <algorithm>
#include <charconv>

namespace {

// Takes only a whole decimal number from 0 up: "12" gives 12, while "", "12a", "-1" and a number
// too large for 64 bits give nullopt.
std::optional<std::int64_t> indexFromKey(const std::string& key) {
    std::int64_t index = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (error != std::errc() || end != key.data() + key.size() || index < 0) return std::nullopt;
    return index;
}

} // namespace

void KTSettingsViewControllerLogic::addApplications() {
    // The picker may answer after this object is gone; the expired pointer then ends the callback
    // before it touches a member.
    std::weak_ptr<char> alive = alive_;
    ports_.applicationPicker.chooseApplications([this, alive](std::vector<std::string> paths) {
        if (!alive.lock()) return;
        if (ZKAppWebsiteBlocker* b = blocker())
            for (const std::string& path : paths)
                b->addApp(path);
        update();
    });
}

void KTSettingsViewControllerLogic::beginWebsiteAdding() {
    // Must come before the new entry is added, because ending an edit removes empty websites and
    // would take the new row with it.
    stopWebsiteEditing(true);
    later(0.1, [this] {
        ZKAppWebsiteBlocker* b = blocker();
        if (!b) return;
        // Marks the new row as the one being typed; without an index the end of the edit would be
        // ignored.
        editingWebsiteIdx_ = b->addWebsite("");
        update();
    });
}

void KTSettingsViewControllerLogic::stopWebsiteEditing(bool resign) {
    if (!view_ || !view_->editingText()) return;
    // Ending the edit reports its text first, which may stop the typing already.
    if (resign) view_->resignEditing();
    view_->clearEditingCell();
    // Reset before the empty entries go, since removing them can shift later rows and leave the
    // index on another website.
    editingWebsiteIdx_ = -1;
    if (ZKAppWebsiteBlocker* b = blocker()) b->removeEmptyWebsites();
    update();
}

// Settles the typed row: a new or unchanged text is stored, while an empty or duplicate one
// removes the row. With "a.com" and an empty row at index 1, typing "b.com" fills row 1, and
// typing "a.com" removes it and shows the message.
void KTSettingsViewControllerLogic::blockItemCellViewDidEndEditing(bool fromEditingCell,
                                                                   const std::string& text) {
    ZKAppWebsiteBlocker* b = blocker();
    if (isTableReloading_ || editingWebsiteIdx_ < 0 || !fromEditingCell || !b) return;
    const std::string typed = StringHelpers::stringByDeletingSpacesFromStartAndFromEnd(text);
    const auto websites = b->websites();
    const std::size_t index = std::size_t(editingWebsiteIdx_);
    // An index past the end reads as an empty old text instead of reaching outside the list.
    const std::string old = index < websites.size() ? websites[index] : std::string();
    const bool listed = std::find(websites.begin(), websites.end(), typed) != websites.end();
    // An unchanged text is found in the list as itself, so it is compared with the old text before
    // it can count as a duplicate.
    const bool kept = !typed.empty() && (typed == old || !listed);
    if (kept)
        b->updateWebsiteAtIndex(typed, editingWebsiteIdx_);
    else
        b->removeWebsiteAtIndex(editingWebsiteIdx_);
    stopWebsiteEditing(false);
    // Last: the edit is over before the message's wait, in which the row may end its editing again.
    if (!kept && typed != old && listed)
        showAlert(Bundle::main().localizedString("This website already exists in the block list"));
}

void KTSettingsViewControllerLogic::blockItemCellViewDidCancelEditing() {
    stopWebsiteEditing(false);
}

// For an app the identifier is passed on to removeApp as it is; for a website it is the row's
// index in decimal. An index that does not parse or is past the end asks nothing.
void KTSettingsViewControllerLogic::blockItemCellViewDidPressDelete(const std::string& identifier,
                                                                    bool isApp) {
    ZKAppWebsiteBlocker* b = blocker();
    if (identifier.empty() || !b) return;
    // What the question is about, recorded now: the list may change before the answer.
    std::optional<std::int64_t> index;
    std::string website;
    if (!isApp) {
        index = indexFromKey(identifier);
        const auto websites = b->websites();
        if (!index || std::size_t(*index) >= websites.size()) return;
        website = websites[std::size_t(*index)];
    }
    AlertPort::Alert alert;
    alert.message = Bundle::main().localizedString(
        isApp ? "Are you sure you want to delete this app from the block list?"
              : "Are you sure you want to delete this website from the block list?");
    alert.buttons = {Bundle::main().localizedString("Delete"), Bundle::main().localizedString("Cancel")};
    std::weak_ptr<char> alive = alive_;
    ports_.alerts.show(alert, [this, alive, identifier, isApp, index, website](int button) {
        // Buttons count from 0 in the order given above, so 1 is Cancel.
        if (!alive.lock() || button == 1) return;
        if (isApp) {
            // The blocker is fetched again because the answer comes later than the question.
            if (ZKAppWebsiteBlocker* b = blocker()) b->removeApp(identifier);
        } else {
            // The index is set here: a website without a valid one returned before the question
            // was shown.
            removeWebsiteAskedAbout(*index, website);
        }
        update();
    });
}

// Trusts the index only while it still holds the recorded text, and otherwise searches for that
// text. If "b" was asked about at 1 and "a" at 0 has gone since, "b" is found and removed at 0; if
// "b" itself has gone, nothing is removed.
void KTSettingsViewControllerLogic::removeWebsiteAskedAbout(std::int64_t index, const std::string& text) {
    ZKAppWebsiteBlocker* b = blocker();
    if (!b) return;
    const auto websites = b->websites();
    std::int64_t at = index;
    if (std::size_t(at) >= websites.size() || websites[std::size_t(at)] != text) {
        const auto found = std::find(websites.begin(), websites.end(), text);
        if (found == websites.end()) return;
        at = std::int64_t(found - websites.begin());
    }
    b->removeWebsiteAtIndex(at);
    // The entry being typed moves up with the rest; if it was the one removed, the typing ends.
    if (editingWebsiteIdx_ > at) {
        --editingWebsiteIdx_;
    } else if (editingWebsiteIdx_ == at) {
        editingWebsiteIdx_ = -1;
        if (view_) view_->clearEditingCell();
    }
}
