#pragma once

#include "model/ZKTreeItem.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKTreeItemWithTitle;
using ZKTreeItemWithTitlePtr = std::shared_ptr<ZKTreeItemWithTitle>;

// A tree item with a user-visible title: the base of tasks, tags and the task list. Adds the
// persisted key "title" (after the base keys), cleans titles as they are set, falls back to the
// class's default title for an empty one, and finds and ranks items by title.
//
// The stored title is what is persisted: an untitled item is written without a title, so that it
// reads its class's fallback (in the reader's language) when loaded.
//
// Subclasses tune it by overriding the class-level answers below. The sibling-title scheme
// (fixNameIfNeeded: 'List', 'List 1', 'List 2') only runs for classes that switch it on.
class ZKTreeItemWithTitle : public ZKTreeItem {
  public:
    explicit ZKTreeItemWithTitle(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // A new item of class T with that title (set through setTitle, so cleaned).
    template <class T = ZKTreeItemWithTitle>
    static std::shared_ptr<T> itemWithTitle(const std::optional<std::string>& title) {
        auto item = create<T>();
        item->setTitle(title);
        return item;
    }
    // The same, as a group holding the items in list order.
    template <class T = ZKTreeItemWithTitle>
    static std::shared_ptr<T> itemWithTitleAndChilds(const std::optional<std::string>& title,
                                                     const ZKTreeItemArray& childs) {
        auto item = itemWithTitle<T>(title);
        item->setIsGroup(true);
        for (const auto& child : childs)
            item->addChild(child);
        return item;
    }

    // ---- Class-level answers --------------------------------------------------------------------
    // The title an untitled item reads: "Default" here.
    virtual std::string defaultTitle() const { return "Default"; }
    // Whether an untitled item reads defaultTitle() (outside loading) rather than "".
    virtual bool neverReturnEmptyString() const { return true; }
    virtual bool shouldFixNamesDuplicationAfterAdd() const { return false; }
    virtual bool shouldFixNamesDuplicationAfterRename() const { return false; }

    // ---- Title ----------------------------------------------------------------------------------
    bool respondsToTitle() const override { return true; }
    // The stored title when not empty; else "" while loading or for classes that allow it; else
    // defaultTitle().
    std::string title() const override;
    // Spaces are trimmed from both ends, then every tab becomes a space (so edge tabs stay as
    // spaces). No change, and no event, when the value equals the stored one (none and "" equal).
    // Outside loading, classes that ask for it then make the title unique among the siblings.
    void setTitle(const std::optional<std::string>& title);
    // The persisted value, none for an item never titled.
    const std::optional<std::string>& storedTitle() const { return title_; }
    // Sets defaultTitle() when the title reads "".
    void fillTitleIfItIsEmpty();
    std::string shortDescription() const override { return title(); }
    // The title usable as a file name: line breaks removed, :!@#$%^/\?*|"<>& replaced by "_",
    // spaces trimmed; a fresh UUID when nothing is left.
    std::string safeTitle() const;
    // The safe titles from the topmost titled ancestor down to this item, joined by "/".
    std::string relativePath() const;

    // ---- Lookups among the direct children (case-insensitive; untitled children skipped) -------
    bool hasChildWithTitle(const std::optional<std::string>& title) const;
    // The first such child; null for none or an empty title.
    ZKTreeItemPtr childWithTitle(const std::optional<std::string>& title) const;
    // The same among the group children.
    ZKTreeItemPtr childGroupWithTitle(const std::optional<std::string>& title) const;

    // ---- Search ---------------------------------------------------------------------------------
    // How well the title matches the text, ignoring case: 0 equal, 1 a prefix, 2 found right after a
    // space, 3 found elsewhere (the first occurrence decides), -1 not found or either text empty.
    int meetsSearch(const std::string& text) const;

    struct SearchRecord {
        ZKTreeItemPtr item;
        int weight;
    };
    // Every matching item of the subtree, best rank first (equal ranks in tree order); the receiver
    // itself only when it has a parent. None for an empty text.
    std::optional<std::vector<SearchRecord>> searchChilds(const std::string& text) const;

    // ---- Children -------------------------------------------------------------------------------
    // The base operation; then, for classes that ask for it and outside loading, a titled child
    // makes its title unique among its new siblings.
    bool addChild(const ZKTreeItemPtr& child, std::size_t index = ZKNotFound) override;
    void fixNameIfNeeded() { fixNameIfNeededForParent(parent()); }
    // Appends " 1", " 2", ... to the title until no other child of the parent of exactly this class
    // has it (case-sensitive). Nothing without a parent.
    void fixNameIfNeededForParent(const ZKTreeItem* parent);

  private:
    void collectSearchRecords(const std::string& text, std::vector<SearchRecord>& records) const;

    std::optional<std::string> title_;
};
