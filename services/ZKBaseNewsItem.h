#pragma once

#include "platform/foundation/Value.h"
#include "services/ZKNewsAction.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKBaseNewsItem;

// Told when an item is marked read.
class ZKBaseNewsItemDeledate {
  public:
    virtual ~ZKBaseNewsItemDeledate() = default;
    virtual void newsItemWasReaded(ZKBaseNewsItem& item) = 0;
};

// One news item: a news object of the reply or of the cache file (the two share a form, see
// news-cache-format.md). Values of the wrong type read as absent; a date text that does not parse
// leaves the date absent. The image is decoded by the window, never here. Main thread.
class ZKBaseNewsItem {
  public:
    static std::shared_ptr<ZKBaseNewsItem> initWithDictionary(const Value& dictionary);

    bool isNew() const { return isNew_; }
    // Marking an unread item read tells the delegate; marking it unread tells no one.
    void setIsNew(bool isNew);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    // None when the object had no "image"; empty text when it was null.
    const std::optional<std::string>& imageBase64() const { return imageBase64_; }
    std::optional<double> badgeDueDate() const { return badgeDueDate_; }
    std::optional<double> pushDueDate() const { return pushDueDate_; }
    std::optional<double> date() const { return date_; }
    const std::vector<std::string>& exceptions() const { return exceptions_; }
    const std::string& newsID() const { return newsID_; }
    const std::vector<ZKNewsAction>& actions() const { return actions_; }
    std::vector<std::string> actionsTitles() const;

    // Non-owning; the news list clears it before it lets the item go.
    void setDelegate(ZKBaseNewsItemDeledate* delegate) { delegate_ = delegate; }

    // Opens the button's address through the shared URL opener when NewsLink allows it; false for
    // an index past the buttons, an empty or refused address, or an opener that took nothing.
    bool doAction(std::size_t index) const;
    // The first action with that title, or ZKNotFound.
    std::size_t indexOfActionWithTitle(const std::string& title) const;

    // The cache form: only present values, "Buttons" only with at least one, "isNew" always.
    Value toDictionary() const;

  private:
    ZKBaseNewsItem() = default;

    bool isNew_ = true;
    std::string title_;
    std::string message_;
    std::optional<std::string> imageBase64_;
    std::optional<double> badgeDueDate_, pushDueDate_, date_;
    std::vector<std::string> exceptions_;
    std::string newsID_;
    std::vector<ZKNewsAction> actions_;
    ZKBaseNewsItemDeledate* delegate_ = nullptr;
};
