/*
 * Registers a script record's four stored keys and writes each field through storeProperty. The
 * key text appears twice, once in the class table and once in the setter, so both places must
 * change together.
 */
#include "settings/KTScript.h"

const ZKTreeItemClass& KTScript::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTScript>("KTScript", ZKTreeItem::treeItemClass())
            .key("title", &KTScript::title, &KTScript::setTitle)
            .key("enabled", &KTScript::enabled, &KTScript::setEnabled)
            .key("script", &KTScript::script, &KTScript::setScript)
            .key("type", &KTScript::type, &KTScript::setType)
            .define();
    return c;
}

void KTScript::setDefaultValues() {
    ZKTreeItem::setDefaultValues();
    // The field's own initialiser is false, so a record that has neither run this nor been given a
    // value stays disabled.
    setEnabled(true);
}

void KTScript::setTitle(std::string title) {
    storeProperty("title", title_, std::move(title));
}
void KTScript::setEnabled(bool enabled) {
    storeProperty("enabled", enabled_, enabled);
}
void KTScript::setScript(std::string script) {
    storeProperty("script", script_, std::move(script));
}
void KTScript::setType(std::string type) {
    storeProperty("type", type_, std::move(type));
}
