/*
 * Wires the settings logic to a fake table and to the fixture as its data source, then lets tests
 * read rows back through cell().
 */
#include "tests/preferences/SettingsScreenFixture.h"

void FakeSettingsTable::reloadTable() {
    ++reloads;
    bool editing = false;
    for (const auto& row : logic_.rowsContainer().rows())
        editing = editing || logic_.content(row).isEditingRow;
    if (!editing)
        typing.reset();
    else if (!typing)
        typing = "";
}

SettingsScreenFixture::SettingsScreenFixture() {
    // The appearance lives in the process's user defaults, not in the fresh object.
    settingsObject->setAppAppearance(0);
    logic->setView(&table);
    logic->setDataSource(this);
    settle();
}

SettingsScreenFixture::~SettingsScreenFixture() {
    // Members die in reverse order, the table before the logic, so the link is cut while both
    // still live.
    if (logic) logic->setView(nullptr);
    logic.reset();
}

KTSettingsCellContent SettingsScreenFixture::cell(const std::string& key) const {
    for (const auto& row : logic->rowsContainer().rows())
        if (row.key() == key) return logic->content(row);
    ADD_FAILURE() << "no row " << key;
    return {};
}
