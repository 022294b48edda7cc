#pragma once

#include <string>

// One row of the task detail editor: the field it edits, the cell that shows it, its label.
struct HVRow {
    std::string key;
    std::string rowClass;
    std::string title;

    static HVRow rowWithKeyClass(std::string key, std::string rowClass, std::string title = {}) {
        return HVRow{std::move(key), std::move(rowClass), std::move(title)};
    }
};
