#pragma once

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

// The random source of the property tests. A fixed seed by default, so that a run is repeatable
// and CI judges the same cases every time; TRELLUNE_SEED=<n> picks another seed and
// TRELLUNE_SEED=random a fresh one. The seed is printed so that a failure can be repeated.
class SeededRandom {
  public:
    explicit SeededRandom(const std::string& name) : seed_(initialSeed()), engine_(seed_) {
        std::cout << "[ seed     ] " << name << ": " << seed_ << " (repeat with TRELLUNE_SEED=" << seed_
                  << ")\n";
    }
    std::uint64_t seed() const { return seed_; }
    // Uniform in 0 … n − 1; 0 for n = 0.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::size_t(engine_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }

  private:
    static std::uint64_t initialSeed() {
        const char* chosen = std::getenv("TRELLUNE_SEED");
        if (!chosen) return 20261214;
        if (std::string(chosen) == "random")
            return (std::uint64_t(std::random_device()()) << 32) | std::random_device()();
        return std::strtoull(chosen, nullptr, 10);
    }
    std::uint64_t seed_;
    std::mt19937_64 engine_;
};
