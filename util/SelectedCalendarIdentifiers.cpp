/*
 * Packs a list of ids and a title into one string and takes them apart again. Both readers cut at
 * the first title separator, so a title keeps any later one; a string without it yields no ids and
 * an empty title.
 */
#include "util/SelectedCalendarIdentifiers.h"

namespace {

constexpr std::string_view IdsSeparator = "|||", TitleSeparator = "&&&";
constexpr std::size_t MaxIds = 50;

// Empty parts are kept: empty text gives one empty part, so the result is never empty. The parts
// are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + separator.size();
    }
}

} // namespace

std::vector<std::string> idsArrayFromSelectedCalendarIdentifiers(std::string_view selection) {
    const std::size_t title = selection.find(TitleSeparator);
    if (title == std::string_view::npos) return {};
    std::vector<std::string> ids;
    for (std::string_view id : split(selection.substr(0, title), IdsSeparator))
        ids.emplace_back(id);
    return ids;
}

std::string titleFromSelectedCalendarIdentifiers(std::string_view selection) {
    const std::size_t title = selection.find(TitleSeparator);
    if (title == std::string_view::npos) return {};
    return std::string(selection.substr(title + TitleSeparator.size()));
}

std::string calendarIdentifiersStringWithIDSArray(const std::vector<std::string>& ids,
                                                  std::string_view title) {
    std::string text;
    // Ids beyond the limit are dropped from the front: with 53 ids `first` is 3.
    const std::size_t first = ids.size() > MaxIds ? ids.size() - MaxIds : 0;
    for (std::size_t i = first; i < ids.size(); ++i) {
        if (i > first) text += IdsSeparator;
        text += ids[i];
    }
    return text.append(TitleSeparator).append(title);
}
