/*
 * Defines the "No tags" class on top of HVTag, with a fixed default id and a title other code
 * compares against.
 */
#include "tasks/HVNoTagsTag.h"

const ZKTreeItemClass& HVNoTagsTag::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<HVNoTagsTag>("HVNoTagsTag", HVTag::treeItemClass())
            .defaultId("HVNoTagsTag")
            .define();
    return c;
}

const std::string& HVNoTagsTag::noTagsTitle() {
    static const std::string title = "No tags";
    return title;
}
