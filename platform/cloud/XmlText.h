#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Just enough XML reading for S3's answers, whose elements do not nest inside one of the same name.
namespace XmlText {

// The raw contents of every <name>…</name> (or <name/>) in `xml`, in document order.
std::vector<std::string_view> elements(std::string_view xml, std::string_view name);
// The decoded text of the first such element; none when there is none.
std::optional<std::string> firstText(std::string_view xml, std::string_view name);
// Resolves the predefined entities and character references.
std::string decode(std::string_view text);

} // namespace XmlText
