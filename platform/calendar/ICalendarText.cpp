/*
 * Splits iCalendar text into a tree of components whose entries keep their lines exactly as read,
 * so that whatever is not replaced is written back byte for byte. Parsing joins folded lines, uses
 * a stack to match each BEGIN with its END, and hands finished top-level components to a callback
 * that decides what is acceptable. A whole file must also pass limits on size, depth and time-zone
 * rules. Edits swap or append entries in place, and the text helpers convert between plain values
 * and escaped, folded lines.
 */
#include "platform/calendar/ICalendarText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>

namespace ICalendarText {

namespace {

// The longest line in octets, its line end not counted.
constexpr std::size_t kLineOctets = 75;

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// The content lines of the text: each with its continuation lines, its line end included.
std::vector<std::string_view> contentLines(std::string_view text) {
    // These are views into `text`, which must outlive them. Joined together they give back the
    // whole text, with nothing dropped.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        // After each newline the next character decides: a space or tab carries the line on. "A\n
        // B\nC" gives "A\n B\n" and "C".
        do {
            const std::size_t newline = text.find('\n', end);
            end = newline == std::string_view::npos ? text.size() : newline + 1;
        } while (end < text.size() && (text[end] == ' ' || text[end] == '\t'));
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// Expects a single content line, because the character after an inner line end is dropped without
// a look at it. "AB\r\n CD\r\n" becomes "ABCD"; a carriage return with no line feed after it is
// kept.
std::string unfolded(std::string_view raw) {
    std::string line;
    line.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const bool lineEnd = raw[i] == '\n' || (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n');
        if (!lineEnd) {
            line += raw[i];
            continue;
        }
        if (raw[i] == '\r') ++i;
        if (i + 1 < raw.size()) ++i; // the space or tab that continues the line
    }
    return line;
}

// The name ends at the first semicolon or colon, so "dtstart;TZID=X:1" gives "DTSTART". A line
// with neither is all name, as both searches then return npos.
std::string nameOf(std::string_view line) {
    return upper(line.substr(0, std::min(line.find(';'), line.find(':'))));
}

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// One rule part's value count: "1,2,3" has three.
std::size_t valueCount(std::string_view values) {
    return std::size_t(std::count(values.begin(), values.end(), ',')) + 1;
}

// Why this time-zone rule would make libical expand without bound; empty when it would not.
std::string zoneRuleRefusal(std::string_view rule) {
    bool yearly = false;
    std::size_t start = 0;
    // Reaching the end sets `start` one past the size, which ends the loop; an empty part, as
    // after a trailing semicolon, matches no key and is passed over.
    while (start <= rule.size()) {
        const std::size_t end = std::min(rule.find(';', start), rule.size());
        const std::string_view part = rule.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = part.find('=');
        const std::string key = upper(part.substr(0, equals));
        const std::string_view values = equals == std::string_view::npos ? "" : part.substr(equals + 1);
        if (key == "FREQ") {
            // A rule without FREQ leaves this false and is refused at the end, just like one that
            // repeats at another rate.
            yearly = upper(values) == "YEARLY";
        } else if (key == "BYSECOND" || key == "BYMINUTE" || key == "BYHOUR" || key == "BYWEEKNO" ||
                   key == "BYYEARDAY") {
            return "a time-zone rule repeats by " + key;
        } else if ((key == "BYMONTH" && valueCount(values) > 1) ||
                   ((key == "BYDAY" || key == "BYMONTHDAY") && valueCount(values) > 7)) {
            return "a time-zone rule names too many " + key + " values";
        } else if (key == "INTERVAL") {
            // The number must fill the whole value and be at least 1: "2" passes, while "0", "2x",
            // an empty value and one too large for an int are refused.
            int interval = 0;
            const auto [end, error] = std::from_chars(values.data(), values.data() + values.size(), interval);
            if (error != std::errc() || end != values.data() + values.size() || interval < 1)
                return "a time-zone rule has the interval " + std::string(values);
        }
    }
    return yearly ? "" : "a time-zone rule does not repeat yearly";
}

// Why the component's time zones are refused; empty when they are not. `rules` counts them all.
std::string zoneRefusal(const Component& component, std::size_t& rules, const Limits& limits) {
    // The count is passed by reference through the recursion, so the limit covers the whole
    // calendar and not each zone separately.
    const bool rule = component.name == "STANDARD" || component.name == "DAYLIGHT";
    if (rule && ++rules > limits.zoneRules)
        return "more than " + std::to_string(limits.zoneRules) + " time-zone rules";
    for (const Entry& entry : component.entries) {
        std::string why = entry.component                 ? zoneRefusal(*entry.component, rules, limits)
                          : rule && entry.name == "RRULE" ? zoneRuleRefusal(value(entry.raw))
                                                          : "";
        if (!why.empty()) return why;
    }
    return "";
}

// The lines as components; `top` takes each top-level one and any line outside them.
std::string parseLines(std::string_view text, std::size_t depth,
                       const std::function<std::string(std::unique_ptr<Component>, std::string_view)>& top) {
    // The components begun but not yet ended, innermost last. Each is owned here until its END
    // moves it into its parent or to `top`.
    std::vector<std::unique_ptr<Component>> open;
    for (std::string_view raw : contentLines(text)) {
        const std::string line = unfolded(raw);
        const std::string name = nameOf(line);
        if (name == "BEGIN") {
            // Checked before the push, so exactly `depth` components may be open at once. This
            // also bounds the recursion of the functions that later walk the tree.
            if (open.size() >= depth) return "components nest deeper than " + std::to_string(depth);
            open.push_back(std::make_unique<Component>());
            open.back()->name = upper(trimmed(value(raw)));
            open.back()->begin = raw;
        } else if (name == "END") {
            // An END must name the innermost open component, so overlapping components are
            // refused. Case and trailing white space do not matter.
            if (open.empty() || upper(trimmed(value(raw))) != open.back()->name)
                return "END:" + trimmed(value(raw)) + " closes nothing";
            std::unique_ptr<Component> closed = std::move(open.back());
            open.pop_back();
            closed->end = raw;
            if (open.empty()) {
                // A non-empty answer from `top` is a refusal and stops the parse at once.
                if (std::string why = top(std::move(closed), {}); !why.empty()) return why;
            } else {
                std::string childName = closed->name;
                open.back()->entries.push_back({std::move(childName), {}, std::move(closed)});
            }
        } else if (open.empty()) {
            if (std::string why = top(nullptr, raw); !why.empty()) return why;
        } else {
            // The name is stored unfolded and in upper case for lookups, the line itself untouched
            // for writing back.
            open.back()->entries.push_back({name, std::string(raw), nullptr});
        }
    }
    return open.empty() ? "" : open.back()->name + " does not end";
}

std::vector<Entry> entriesOf(std::string_view lines) {
    std::vector<Entry> entries;
    for (std::string_view raw : contentLines(lines))
        entries.push_back({nameOf(unfolded(raw)), std::string(raw), nullptr});
    return entries;
}

} // namespace

std::string Component::text() const {
    // Entries are written in their stored order, properties and nested components mixed as they
    // were read.
    std::string result = begin;
    for (const Entry& entry : entries)
        result += entry.component ? entry.component->text() : entry.raw;
    return result + end;
}

// Looks at direct children only, and `childName` must be in upper case. The pointers survive
// growth of `entries`, since the components are held by unique_ptr, but not the removal of their
// entry.
std::vector<Component*> Component::children(std::string_view childName) {
    std::vector<Component*> found;
    for (Entry& entry : entries)
        if (entry.component && entry.name == childName) found.push_back(entry.component.get());
    return found;
}

// Gives the first match. The pointer leads into `entries` itself, so adding or removing entries
// may invalidate it.
const Entry* Component::property(std::string_view propertyName) const {
    for (const Entry& entry : entries)
        if (!entry.component && entry.name == propertyName) return &entry;
    return nullptr;
}

// The new lines take the place of the first property so named, and the other ones go. `names` must
// be in upper case, and empty `lines` simply removes the properties.
void Component::replaceProperties(const std::vector<std::string>& names, const std::string& lines) {
    const auto named = [&](const Entry& entry) {
        return !entry.component && std::find(names.begin(), names.end(), entry.name) != names.end();
    };
    // With none to replace, the lines go right after the last property, or to the very front when
    // there are no properties. The base() of a reverse iterator is the position just behind the
    // element found.
    auto at = std::find_if(entries.begin(), entries.end(), named);
    if (at == entries.end())
        at = std::find_if(entries.rbegin(), entries.rend(), [](const Entry& e) {
                 return !e.component;
             }).base();
    // Kept as an index because the insertion may reallocate and invalidate iterators.
    const auto place = at - entries.begin();
    std::vector<Entry> added = entriesOf(lines);
    entries.insert(at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    // Old properties are searched for only behind the added ones, which bear the same names and
    // would otherwise be erased too. With the first match at 2 and two lines added, the search
    // starts at 4.
    const auto after = place + std::ptrdiff_t(added.size());
    entries.erase(std::remove_if(entries.begin() + after, entries.end(), named), entries.end());
    entries.erase(std::remove_if(entries.begin(), entries.begin() + place, named), entries.begin() + place);
}

// The component must not be null, as its name is read first. It becomes the last entry, just
// before the parent's END.
void Component::add(std::unique_ptr<Component> component) {
    std::string name = component->name;
    entries.push_back({std::move(name), {}, std::move(component)});
}

Parsed parse(std::string_view text, const Limits& limits) {
    if (text.size() > limits.bytes)
        return {std::nullopt, "larger than " + std::to_string(limits.bytes) + " bytes"};
    // libical's reading stops at a NUL, so the two readings of such a text would differ.
    if (text.find('\0') != std::string_view::npos) return {std::nullopt, "holds a NUL byte"};
    File file;
    const std::string why = parseLines(
        text, limits.depth, [&](std::unique_ptr<Component> component, std::string_view line) -> std::string {
            // Lines outside the calendar are accepted and kept, in `before` until the calendar has
            // closed and in `after` from then on.
            if (!component) {
                (file.calendar ? file.after : file.before) += line;
                return "";
            }
            if (file.calendar) return "more than one component at the top";
            if (component->name != "VCALENDAR") return component->name + " at the top";
            file.calendar = std::move(component);
            return "";
        });
    if (!why.empty()) return {std::nullopt, why};
    if (!file.calendar) return {std::nullopt, "no VCALENDAR"};
    std::size_t rules = 0;
    if (std::string zones = zoneRefusal(*file.calendar, rules, limits); !zones.empty())
        return {std::nullopt, zones};
    return {std::move(file), ""};
}

// Null when the lines do not nest properly or when there is no component, or more than one. Lines
// outside the component are ignored.
std::unique_ptr<Component> parseComponent(std::string_view text) {
    std::unique_ptr<Component> found;
    const std::string why = parseLines(
        text, Limits{}.depth, [&](std::unique_ptr<Component> component, std::string_view) -> std::string {
            if (!component) return "";
            if (found) return "more than one component";
            found = std::move(component);
            return "";
        });
    return why.empty() ? std::move(found) : nullptr;
}

// A colon inside quotes belongs to a parameter: X;P="a:b":c has the value c. The result is
// unfolded but still escaped, and empty when there is no such colon.
std::string value(std::string_view raw) {
    const std::string line = unfolded(raw);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return line.substr(i + 1);
    }
    return "";
}

std::string escape(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ';' || c == ',') {
            result += '\\';
            result += c;
        } else if (c == '\n' || c == '\r') {
            // CRLF counts as one line break, and a lone carriage return is written as a line feed
            // too, so the kind of line end is not preserved.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            result += "\\n";
        } else {
            result += c;
        }
    }
    return result;
}

std::string unescape(std::string_view value) {
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays. Unknown escapes below also
        // keep their backslash, so no text is lost.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        const char next = value[++i];
        if (next == 'n' || next == 'N')
            result += '\n';
        else if (next == '\\' || next == ';' || next == ',')
            result += next;
        else
            result.append({'\\', next});
    }
    return result;
}

// Later pieces hold one octet less, because their leading space counts towards the limit. An ASCII
// line of 160 octets is cut into 75, 74 and 11; one of exactly 75 is not folded.
std::string textLine(std::string_view name, std::string_view text) {
    const std::string line = std::string(name) + ":" + escape(text);
    std::string folded;
    std::size_t start = 0;
    while (line.size() - start > kLineOctets - (start ? 1 : 0)) {
        std::size_t cut = start + kLineOctets - (start ? 1 : 0);
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut; // never inside a UTF-8 sequence
        folded.append(start ? " " : "").append(line, start, cut - start).append("\r\n");
        start = cut;
    }
    return folded.append(start ? " " : "").append(line, start).append("\r\n");
}

} // namespace ICalendarText
