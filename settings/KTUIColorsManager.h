#pragma once

#include "model/ZKTreeItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Named colours (KTUIColor children, ids = names), held by the settings under "uiColorsManager".
// Colours travel as opaque 0xRRGGBB values; the UI makes its colours from them.
class KTUIColorsManager : public ZKTreeItem {
  public:
    explicit KTUIColorsManager(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    std::string title() const override { return title_; }
    void setTitle(std::string title);

    // Adds or updates the colour of that name; nothing for no colour or an empty name, and a child
    // of another class with that id is left alone.
    void setColorForName(std::optional<std::uint32_t> rgb, const std::string& name);
    // The colour of that name; none for an empty or unknown name.
    std::optional<std::uint32_t> colorForName(std::string_view name) const;

  private:
    std::string title_;
};
