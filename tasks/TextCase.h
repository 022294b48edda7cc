#pragma once

#include <string>
#include <string_view>

// Letter-case operations on UTF-8 text, the same in every locale (full Unicode rules).
namespace TextCase {

std::string lowercased(std::string_view text);
// Whether `part` occurs in `text` ignoring case; true for an empty part.
bool containsIgnoringCase(std::string_view text, std::string_view part);

} // namespace TextCase
