#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A calendar file's own text, kept line by line, so that whatever the store does not change (other
// programs' components and properties, their folding, their time zones) is written back byte for
// byte. libical reads the events; this keeps the bytes.
namespace ICalendarText {

struct Component;

// A property line as it stands in the file (folds and line end included), or a component in it.
struct Entry {
    // Upper case: the property's name, or the component's.
    std::string name;
    std::string raw;
    std::unique_ptr<Component> component;
};

struct Component {
    std::string name;
    std::string begin;
    std::string end;
    std::vector<Entry> entries;

    std::string text() const;
    // The components of that name directly inside, in order.
    std::vector<Component*> children(std::string_view childName);
    // The first property of that name, or null.
    const Entry* property(std::string_view propertyName) const;
    // Replaces the properties of these names by `lines` (whole lines, in order), where the first of
    // them stood, else after the last property.
    void replaceProperties(const std::vector<std::string>& names, const std::string& lines);
    // Adds a component after the last entry.
    void add(std::unique_ptr<Component> component);
};

// What a file may hold before it is no calendar; each bound keeps libical from work or memory
// without end.
struct Limits {
    std::size_t bytes = 128u << 20;
    std::size_t depth = 16;
    // STANDARD and DAYLIGHT rules of all time zones together.
    std::size_t zoneRules = 1000;
};

// The text around its one top-level component, which must be a VCALENDAR.
struct File {
    std::string before;
    std::unique_ptr<Component> calendar;
    std::string after;

    std::string text() const { return before + calendar->text() + after; }
};

// The file, or why it is none: lines that do not nest, deeper than the limit, not exactly one
// component at the top, or time-zone rules libical would expand without bound (only yearly rules
// with a handful of days, as real zones have, are taken).
struct Parsed {
    std::optional<File> file;
    std::string refusal;
};
Parsed parse(std::string_view text, const Limits& limits = {});
// One component's text (as libical writes it); none unless it is exactly one component.
std::unique_ptr<Component> parseComponent(std::string_view text);

// The value of a property line, unfolded (after the first colon outside quotes).
std::string value(std::string_view raw);
// TEXT values (RFC 5545 3.3.11).
std::string escape(std::string_view text);
std::string unescape(std::string_view value);
// A property line of that name and TEXT value, folded, with its line end.
std::string textLine(std::string_view name, std::string_view text);

} // namespace ICalendarText
