#pragma once

#include "model/ZKFilterProtocol.h"

#include <optional>
#include <string>
#include <utility>

// Passes the tasks with exactly these three flags whose title or note contains the text (ignoring
// case; no text, no condition). Not stored.
class HVTasksFilter : public ZKFilterProtocol {
  public:
    const std::optional<std::string>& string() const { return string_; }
    void setString(std::optional<std::string> text) { string_ = std::move(text); }
    bool isUrgent() const { return isUrgent_; }
    void setIsUrgent(bool value) { isUrgent_ = value; }
    bool isImportant() const { return isImportant_; }
    void setIsImportant(bool value) { isImportant_ = value; }
    bool isInbox() const { return isInbox_; }
    void setIsInbox(bool value) { isInbox_ = value; }
    // Listed among the tree's groups, though it holds nothing.
    bool isGroup() const { return true; }

  private:
    std::optional<std::string> string_;
    bool isUrgent_ = false;
    bool isImportant_ = false;
    bool isInbox_ = false;
};
