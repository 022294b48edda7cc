#pragma once

#include <cstdint>

// Random numbers from the system's generator; callable from any thread.

// Uniform in [0, 1): a 32-bit random value divided by 2^32.
double randomDouble();
// a + r with r uniform in 0..(b - a); a when b < a.
std::int64_t randomNumberBetween(std::int64_t a, std::int64_t b);
// Uniform in 0..(bound - 1); 0 for a bound of 0.
std::uint64_t randomBelow(std::uint64_t bound);
