#pragma once

#include "widget/Provider.h"

#include <string>

// The one widget the host offers: its kind, names and sizes, and the text forms the host prints
// (`--list`, `--print-timeline`, `--trace`). JSON, one object per line.
struct Trellune_Widget {
    std::string kind = "Trellune_Widget";

    // {"kind", "displayName": "Trellune Pro", "description": the key "Shows current timer status"
    // looked up in the string table, "supportedFamilies": ["small"]}.
    std::string metadataJson() const;
    static std::string entryJson(const SimpleEntry& entry);
    // {"policy": "atEnd" | "never", "entries": [...]}
    static std::string timelineJson(const Timeline& timeline);
};
