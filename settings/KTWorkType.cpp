/*
 * Registers the five keys of a work type and sends each setter through storeProperty under the key
 * name used in the registration. The defaults go through those same setters, so they take the same
 * path as an edit. Values are stored as given, zero included.
 */
#include "settings/KTWorkType.h"

const ZKTreeItemClass& KTWorkType::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTWorkType>("KTWorkType", ZKTreeItem::treeItemClass())
            .key("title", &KTWorkType::title, &KTWorkType::setTitle)
            .key("workIntervalDuration", &KTWorkType::workIntervalDuration,
                 &KTWorkType::setWorkIntervalDuration)
            .key("shortBreakIntervalDuration", &KTWorkType::shortBreakIntervalDuration,
                 &KTWorkType::setShortBreakIntervalDuration)
            .key("longBreakIntervalDuration", &KTWorkType::longBreakIntervalDuration,
                 &KTWorkType::setLongBreakIntervalDuration)
            .key("longBreakAfterIntervals", &KTWorkType::longBreakAfterIntervals,
                 &KTWorkType::setLongBreakAfterIntervals)
            .define();
    return c;
}

void KTWorkType::setDefaultValues() {
    // The base class goes first, so that the values set below are the ones that stand.
    ZKTreeItem::setDefaultValues();
    setTitle({});
    setWorkIntervalDuration(25);
    setShortBreakIntervalDuration(5);
    setLongBreakIntervalDuration(15);
    // Together with the lengths above, this gives 4 x 25 = 100 minutes of work before a 15-minute
    // break.
    setLongBreakAfterIntervals(4);
}

void KTWorkType::setTitle(std::string title) {
    storeProperty("title", title_, std::move(title));
}

void KTWorkType::setWorkIntervalDuration(std::uint64_t minutes) {
    storeProperty("workIntervalDuration", workIntervalDuration_, minutes);
}

void KTWorkType::setShortBreakIntervalDuration(std::uint64_t minutes) {
    storeProperty("shortBreakIntervalDuration", shortBreakIntervalDuration_, minutes);
}

void KTWorkType::setLongBreakIntervalDuration(std::uint64_t minutes) {
    storeProperty("longBreakIntervalDuration", longBreakIntervalDuration_, minutes);
}

void KTWorkType::setLongBreakAfterIntervals(std::uint64_t count) {
    storeProperty("longBreakAfterIntervals", longBreakAfterIntervals_, count);
}
