#pragma once

#include <optional>
#include <string>

// The news service's date texts, "yyyy-MM-dd HH:mm:ss" in the user's time zone, read and written
// with the POSIX locale so that the user's formats never change them.
namespace NewsDates {

// None for a text that does not match the whole pattern.
std::optional<double> parse(const std::string& text);
std::string format(double secondsSince1970);

} // namespace NewsDates
