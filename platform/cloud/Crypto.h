#pragma once

#include <optional>
#include <string>
#include <string_view>

// The digests request signing needs (OpenSSL).
namespace Crypto {

std::string sha256Hex(std::string_view data);
// None when the path is not a regular file that can be read whole.
std::optional<std::string> sha256HexOfFile(const std::string& path);
// Raw (binary) HMAC-SHA256.
std::string hmacSha256(std::string_view key, std::string_view message);
std::string hex(std::string_view bytes);

} // namespace Crypto
