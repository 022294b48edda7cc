/*
 * Declares a tree item that keeps a script's text with its title, type and enabled flag. Getters
 * read the members directly, while changes go through setters that name the stored key.
 */
#pragma once

#include "model/ZKTreeItem.h"

#include <string>

// A stored script record; synchronised with the settings, never run.
class KTScript : public ZKTreeItem {
  public:
    explicit KTScript(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    void setDefaultValues() override; // enabled

    // Returned by value, as overriding the base method demands; script() and type() return
    // references that are valid only while the record lives.
    std::string title() const override { return title_; }
    void setTitle(std::string title);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::string& script() const { return script_; }
    void setScript(std::string script);
    const std::string& type() const { return type_; }
    void setType(std::string type);

  private:
    std::string title_;
    bool enabled_ = false;
    std::string script_;
    std::string type_;
};
