/*
 * Keeps colours as child items whose id is the colour's name; setColorForName creates or
 * overwrites the child and colorForName reads it back. Both cut the value to its low 24 bits.
 */
#include "settings/KTUIColorsManager.h"

#include "settings/KTUIColor.h"

const ZKTreeItemClass& KTUIColorsManager::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTUIColorsManager>("KTUIColorsManager", ZKTreeItem::treeItemClass())
            .key("title", &KTUIColorsManager::title, &KTUIColorsManager::setTitle)
            .defaultId("KTUIColorsManager")
            .alwaysGroup()
            .define();
    return c;
}

void KTUIColorsManager::setTitle(std::string title) {
    storeProperty("title", title_, std::move(title));
}

void KTUIColorsManager::setColorForName(std::optional<std::uint32_t> rgb, const std::string& name) {
    if (!rgb || name.empty()) return;
    // Drops the top byte, so 0xFF336699 is stored as 0x336699.
    const auto hex = std::int64_t(*rgb & 0xFFFFFF);
    ZKTreeItemPtr child = childWithId(name);
    if (!child) {
        // The item has its id and colour before it joins the children, so it is complete once it
        // can be found.
        auto color = ZKTreeItem::create<KTUIColor>();
        color->setID(name);
        color->setColorHex(hex);
        color->setNeedsReloading(false);
        addChild(color);
    } else if (auto color = std::dynamic_pointer_cast<KTUIColor>(child)) {
        color->setColorHex(hex);
    }
}

std::optional<std::uint32_t> KTUIColorsManager::colorForName(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    auto color = std::dynamic_pointer_cast<KTUIColor>(childWithId(name));
    // Null here covers both a missing child and a child of another class.
    if (!color) return std::nullopt;
    return std::uint32_t(color->colorHex() & 0xFFFFFF);
}
