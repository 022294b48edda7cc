/*
 * Adds a stored title to the filter object and compares a template with another filter by ID, then
 * stored values, then children, stopping at the first difference.
 */
#include "tasks/HVFilterTemplate.h"

#include "platform/foundation/ZKFunctions.h"

const ZKTreeItemClass& HVFilterTemplate::treeItemClass() {
    using T = HVFilterTemplate;
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("HVFilterTemplate", HVFilterObject::treeItemClass())
            .key("title", &T::storedTitle, &T::setTitle)
            .define();
    return c;
}

const std::string& HVFilterTemplate::defaultTitle() {
    static const std::string title = "Preset";
    return title;
}

bool HVFilterTemplate::isEqualToFilter(const HVFilterObject* other) const {
    if (!other || !stringsEqual(ID(), other->ID(), true)) return false;
    // The keys are those of the other item's class, so against a plain HVFilterObject the title is
    // not compared.
    for (const auto& key : other->zkClass().keys())
        if (!isPropertyForKeyEqualForItem(key, true, *other)) return false;
    // Equal counts keep the index valid for both items below. Children are paired by position, so
    // their order matters.
    if (totalChildsCount() != other->totalChildsCount()) return false;
    for (std::size_t i = 0; i < totalChildsCount(); ++i)
        if (!totalChildAtIndex(i)->isEqual(*other->totalChildAtIndex(i), true, true)) return false;
    return true;
}

void HVFilterTemplate::setTitle(std::optional<std::string> title) {
    storeProperty("title", title_, std::move(title));
}
