/*
 * Converts a news item between its dictionary form and its fields, and carries out what a reader
 * does with it: marking it read and pressing its buttons. Reading is tolerant, dropping values of
 * the wrong type one by one instead of refusing the item. Writing uses the same keys, so a saved
 * item can be read back by initWithDictionary. Read marks are passed on to the delegate, while
 * button presses go through NewsLink before the address is opened.
 */
#include "services/ZKBaseNewsItem.h"

#include "platform/foundation/Workspace.h"
#include "services/NewsDates.h"
#include "services/NewsLink.h"
#include "services/ZKAnalitics.h"
#include "util/ZKNotFound.h"

namespace {

std::optional<double> dateAt(const Value& dictionary, const char* key) {
    const Value& text = dictionary[key];
    if (!text.isText()) return std::nullopt;
    return NewsDates::parse(text.text());
}

// An absent date writes no key, so it reads back as absent.
void putDate(Value::Dictionary& dictionary, const char* key, std::optional<double> date) {
    if (date) dictionary[key] = NewsDates::format(*date);
}

} // namespace

std::shared_ptr<ZKBaseNewsItem> ZKBaseNewsItem::initWithDictionary(const Value& dictionary) {
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<ZKBaseNewsItem> item(new ZKBaseNewsItem());
    item->title_ = dictionary["title"].text();
    item->message_ = dictionary["message"].text();
    if (dictionary["image"].isText()) item->imageBase64_ = dictionary["image"].text();
    item->newsID_ = dictionary["newsId"].text();
    item->badgeDueDate_ = dateAt(dictionary, "badgeDueDate");
    item->pushDueDate_ = dateAt(dictionary, "pushDueDate");
    item->date_ = dateAt(dictionary, "date");
    for (const Value& exception : dictionary["Exceptions"].array())
        if (exception.isText()) item->exceptions_.push_back(exception.text());
    // Entries that are not dictionaries are skipped, so action indexes count only the buttons
    // kept, not positions in the source array.
    for (const Value& button : dictionary["Buttons"].array())
        if (button.isDictionary()) item->actions_.push_back(ZKNewsAction::initWithDictionary(button));
    const Value& isNew = dictionary["isNew"];
    // Only a real boolean counts. An item without the key starts as unread, and so does one
    // holding the number 0.
    item->isNew_ = isNew.kind() == Value::Kind::Bool ? isNew.toBool() : true;
    return item;
}

void ZKBaseNewsItem::setIsNew(bool isNew) {
    isNew_ = isNew;
    // The flag is changed first, so the delegate already sees the item as read. It is told on each
    // call with false, even for an item that was read before.
    if (!isNew && delegate_) delegate_->newsItemWasReaded(*this);
}

std::vector<std::string> ZKBaseNewsItem::actionsTitles() const {
    std::vector<std::string> titles;
    for (const ZKNewsAction& action : actions_)
        titles.push_back(action.title);
    return titles;
}

bool ZKBaseNewsItem::doAction(std::size_t index) const {
    if (index >= actions_.size()) return false;
    const ZKNewsAction& action = actions_[index];
    // The raw address is never opened; only what NewsLink returns for it is.
    const std::optional<std::string> address = NewsLink::addressToOpen(action.urlString);
    if (!address || !openUrl(*address)) return false;
    if (ZKAnalitics* analytics = ZKAnalitics::instance())
        analytics->sendEventWithCategory("NewsCenter", "ButtonClicked", title_ + " -> " + action.title, Value());
    return true;
}

std::size_t ZKBaseNewsItem::indexOfActionWithTitle(const std::string& title) const {
    // With duplicate titles the lowest index wins.
    for (std::size_t index = 0; index < actions_.size(); ++index)
        if (actions_[index].title == title) return index;
    return ZKNotFound;
}

Value ZKBaseNewsItem::toDictionary() const {
    Value::Dictionary dictionary;
    dictionary["newsId"] = newsID_;
    putDate(dictionary, "badgeDueDate", badgeDueDate_);
    putDate(dictionary, "date", date_);
    if (imageBase64_) dictionary["image"] = *imageBase64_;
    dictionary["message"] = message_;
    putDate(dictionary, "pushDueDate", pushDueDate_);
    dictionary["title"] = title_;
    if (!exceptions_.empty()) {
        Value::Array exceptions(exceptions_.begin(), exceptions_.end());
        dictionary["Exceptions"] = std::move(exceptions);
    }
    if (!actions_.empty()) {
        Value::Array buttons;
        for (const ZKNewsAction& action : actions_)
            buttons.push_back(action.toDictionary());
        dictionary["Buttons"] = std::move(buttons);
    }
    // Written even when false, since a missing key would bring a read item back as unread.
    dictionary["isNew"] = isNew_;
    return dictionary;
}
