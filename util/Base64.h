#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <string>
#include <string_view>

// Base64 with the standard alphabet (RFC 4648).

// Decodes leniently: characters outside the alphabet are skipped, the first "=" ends the data
// after its partial group, and a trailing partial group without "=" is dropped.
Value::Data dataWithBase64EncodedString(std::string_view text);

// Encodes with "=" padding. With lineLength > 0, a line feed follows every group of four
// characters that brings the current line to lineLength characters or more.
std::string base64EncodingWithLineLength(const Value::Data& data, std::size_t lineLength);
