#pragma once

#include <optional>
#include <string>
#include <vector>

// The lines of pasted text: split at every line feed and, separately, at every carriage return;
// the split with more parts wins, the carriage-return split on a tie. Parts are not trimmed and
// empty parts stay. None when there is no text.
std::optional<std::vector<std::string>>
stringsArrayFromPasteboardText(const std::optional<std::string>& text);
