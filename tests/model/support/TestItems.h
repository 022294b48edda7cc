#pragma once

#include "model/ZKTreeItem.h"

#include <optional>
#include <string>
#include <vector>

// Small tree-item classes and helpers for the model tests.

// A plain item with a text and a number.
class RecordItem : public ZKTreeItem {
  public:
    explicit RecordItem(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) { storeProperty("text", text_, std::move(text)); }
    double number() const { return number_; }
    void setNumber(double number) { storeProperty("number", number_, number); }

  private:
    std::optional<std::string> text_;
    double number_ = 0;
};

// A subclass without keys of its own.
class SubRecordItem : public RecordItem {
  public:
    explicit SubRecordItem(Creation c) : RecordItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
};

// Holds a record in a persisted key; always a group, with a fixed id and a default number.
class HolderItem : public RecordItem {
  public:
    explicit HolderItem(Creation c) : RecordItem(c) { setNeedsReloading(false); }
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    void setDefaultValues() override { setNumber(7); }

    const std::shared_ptr<RecordItem>& held() const { return held_; }
    void setHeld(std::shared_ptr<RecordItem> held) { storeHeldItem("held", held_, std::move(held)); }

  private:
    std::shared_ptr<RecordItem> held_;
};

// An item with a title, as the filtering expects of titled items.
class TitledItem : public ZKTreeItem {
  public:
    explicit TitledItem(Creation c, std::string title = {}) : ZKTreeItem(c), title_(std::move(title)) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    bool respondsToTitle() const override { return true; }
    std::string title() const override { return title_; }
    void setTitle(std::string title) { storeProperty("title", title_, std::move(title)); }

  private:
    std::string title_;
};

// A loaded record with that id.
std::shared_ptr<RecordItem> record(const std::string& id);
// Builds a tree of loaded records from "root(a(b,c),d)"; items with children are groups.
ZKTreeItemPtr tree(const std::string& shape);
// The shape of a tree in the same form; hidden items are marked with a trailing "~".
std::string render(const ZKTreeItem& item);
// The same with every fresh (36-character) id shown as "*".
std::string maskedFreshIds(const ZKTreeItem& item);
// The stored form as text (ZKTreeItemDictionary::description), every fresh id shown as "*": two
// reads of a file whose ids get repaired compare equal.
std::string storedFormMaskingFreshIds(const ZKTreeItem& item);
// The ids of the items, joined by ",".
std::string ids(const ZKTreeItemArray& items);
// The names of a class's persisted keys, in stored order.
std::vector<std::string> keyNames(const ZKTreeItemClass& cls);
