#pragma once

#include "tasks/HVFilterObject.h"

// A named filter (a preset), child of the template manager. Carried in the user's data and kept in
// step with the global tag list; nothing in the application applies one.
class HVFilterTemplate : public HVFilterObject {
  public:
    explicit HVFilterTemplate(Creation c) : HVFilterObject(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    static const std::string& defaultTitle(); // "Preset"

    // Same id (two empty ids are equal), every key of the other's class equal (held items and
    // ids compared), and pairwise equal children. False for none.
    bool isEqualToFilter(const HVFilterObject* other) const;

    // ---- Persisted keys, after the filter's ------------------------------------------------------
    // The stored title (none until set); title() reads none as the empty text.
    const std::optional<std::string>& storedTitle() const { return title_; }
    void setTitle(std::optional<std::string> title);
    bool respondsToTitle() const override { return true; }
    std::string title() const override { return title_.value_or(""); }

  private:
    std::optional<std::string> title_;
};
