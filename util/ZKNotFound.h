#pragma once

#include <cstddef>
#include <limits>

// The position answered when nothing is found: the largest signed integer, as stored positions
// and index paths expect.
inline constexpr std::size_t ZKNotFound = std::size_t(std::numeric_limits<std::ptrdiff_t>::max());
