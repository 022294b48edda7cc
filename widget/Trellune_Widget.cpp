/*
 * Writes the widget's description, single entries and whole timelines as JSON text. Entries are
 * turned into objects by one shared function, so a traced entry and an entry within a timeline
 * have the same fields, and all output passes through one dump helper that fixes the layout.
 */
#include "widget/Trellune_Widget.h"

#include "platform/foundation/Bundle.h"

#include <nlohmann/json.hpp>

namespace {

nlohmann::json entryObject(const SimpleEntry& e) {
    return {{"date", e.date},
            {"endDate", e.endDate ? nlohmann::json(*e.endDate) : nlohmann::json(nullptr)},
            {"intervalToEnd", e.intervalToEnd},
            {"duration", e.duration},
            {"isActive", e.isActive},
            {"isRest", e.isRest},
            {"appearance", e.appearance},
            {"taskTitle", e.taskTitle},
            {"completedIntervals", e.completedIntervals},
            {"targetIntervals", e.targetIntervals}};
}

// Titles are the user's text: anything that is not UTF-8 is replaced rather than refused.
std::string dump(const nlohmann::json& value) {
    // An indent of -1 keeps the output on one line, and `false` leaves non-ASCII letters
    // unescaped. The default error handler would throw on invalid UTF-8.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string Trellune_Widget::metadataJson() const {
    return dump({{"kind", kind},
                 {"displayName", "Trellune Pro"},
                 {"description", Bundle::main().localizedString("Shows current timer status")},
                 {"supportedFamilies", {"small"}}});
}

std::string Trellune_Widget::entryJson(const SimpleEntry& entry) {
    return dump(entryObject(entry));
}

std::string Trellune_Widget::timelineJson(const Timeline& timeline) {
    // Made an array explicitly, so a timeline without entries prints [] and not null.
    nlohmann::json entries = nlohmann::json::array();
    for (const SimpleEntry& entry : timeline.entries)
        entries.push_back(entryObject(entry));
    return dump(
        {{"policy", timeline.policy == Timeline::Policy::AtEnd ? "atEnd" : "never"}, {"entries", entries}});
}
