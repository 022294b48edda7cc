#pragma once

#include <string>
#include <string_view>

// The text without its leading and trailing spaces and tabs; inner ones and other white space
// stay. An all-blank text gives the empty text.
std::string validateStringForSpaces(std::string_view text);
