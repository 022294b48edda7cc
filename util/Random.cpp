#include "util/Random.h"

#include <cstdlib>
#include <limits>
#include <random>

namespace {

// The system's generator as a standard random bit generator.
struct SystemRandom {
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()() const { return arc4random(); }
};

} // namespace

double randomDouble() {
    return arc4random() / 4294967296.0;
}

std::int64_t randomNumberBetween(std::int64_t a, std::int64_t b) {
    if (b <= a) return a;
    // Unsigned arithmetic: the span of the full 64-bit range does not fit a signed integer.
    const std::uint64_t span = std::uint64_t(b) - std::uint64_t(a);
    std::uniform_int_distribution<std::uint64_t> distribution(0, span);
    SystemRandom generator;
    return std::int64_t(std::uint64_t(a) + distribution(generator));
}

std::uint64_t randomBelow(std::uint64_t bound) {
    if (bound == 0) return 0;
    std::uniform_int_distribution<std::uint64_t> distribution(0, bound - 1);
    SystemRandom generator;
    return distribution(generator);
}
