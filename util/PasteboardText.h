#pragma once

#include <optional>
#include <string>
#include <vector>

// The lines of pasted text: a carriage return followed by a line feed is one line end; the rest is
// split at every line feed and, separately, at every carriage return, and the split with more
// parts wins, the carriage-return split on a tie. Parts are not trimmed and
// empty parts stay. None when there is no text.
std::optional<std::vector<std::string>>
stringsArrayFromPasteboardText(const std::optional<std::string>& text);
