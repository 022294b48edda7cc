// This program names no stored class in code, only in data: each must load because the test main
// registered the list, not because a linked object file happened to register it.
#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemClass.h"
#include "model/ZKTreeItemDictionary.h"

#include <gtest/gtest.h>

namespace {

Value stored(const char* className, Value::Array children = {}) {
    Value::Dictionary dictionary{{"className", className}, {"id", className}};
    if (!children.empty()) dictionary["children"] = Value(std::move(children));
    return Value(std::move(dictionary));
}

} // namespace

TEST(StoredClasses, EveryStoredClassLoadsByNameAlone) {
    // A task list is refused without its two containers, the root without its settings and list.
    const Value tasksList =
        stored("KTTasksList", {stored("KTTasksContainer"), stored("KTPomodorosContainer")});
    Value settings = stored("KTAppSettings");
    settings.mutableDictionary()["id"] = Value("settings");
    std::vector<std::pair<std::string, Value>> cases{
        {"KTTasksList", tasksList}, {"KTLocalDataTreeItem", stored("KTLocalDataTreeItem", {settings, tasksList})}};
    for (const char* name : {"ZKTreeItem",
                             "ZKTimeInterval",
                             "ZKTreeItemWithTitle",
                             "KTAppSettings",
                             "HVAppSettings",
                             "KTScript",
                             "KTScriptsManager",
                             "KTUIColor",
                             "KTUIColorSetsManager",
                             "KTUIColorsManager",
                             "KTWorkType",
                             "KTWorkTypesManager",
                             "KTPomodoro",
                             "KTPomodoroTimer",
                             "KTPomodorosContainer",
                             "KTRoundManager",
                             "HVTag",
                             "HVNoTagsTag",
                             "HVLinkForTag",
                             "HVTagsContainer",
                             "HVFilterObject",
                             "HVFilterTemplate",
                             "HVFilterTemplateManager",
                             "HVReportFilter",
                             "KTTask",
                             "KTDefaultTask",
                             "KTTasksContainer"})
        cases.emplace_back(name, stored(name));
    for (const auto& [name, dictionary] : cases) {
        SCOPED_TRACE(name);
        ZKTreeItemPtr item = ZKTreeItemDictionary::itemWithDictionary(dictionary);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->zkClass().name(), name);
    }
}
