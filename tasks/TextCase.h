#pragma once

#include <string>
#include <string_view>

// Letter-case operations on UTF-8 text, the same in every locale (full Unicode rules).
namespace TextCase {

std::string lowercased(std::string_view text);

} // namespace TextCase
