#pragma once

#include <string>
#include <string_view>

// Percent-encodes every byte except the unreserved characters (A-Z a-z 0-9 - _ . ~) and those in
// `alsoSafe`, with upper-case hex digits: the encoding request signing expects (a space is "%20").
std::string percentEncode(std::string_view text, std::string_view alsoSafe = {});
