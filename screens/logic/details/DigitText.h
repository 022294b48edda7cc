#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

// Digits typed into the count and duration fields: only the ASCII digits 0-9 count, for the check
// and for the number read alike.
inline bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text's digits read as one number, saturating at `maximum`; none when it holds no digit.
inline std::optional<std::uint64_t> readDigits(std::string_view text, std::uint64_t maximum) {
    std::optional<std::uint64_t> number;
    for (char c : text)
        if (isAsciiDigit(c))
            number = std::min<std::uint64_t>(number.value_or(0) * 10 + std::uint64_t(c - '0'), maximum);
    return number;
}
