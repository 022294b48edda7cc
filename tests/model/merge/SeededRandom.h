#pragma once

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

// The random source of the property tests: a fresh seed on every run, printed so that a failure
// can be repeated with TRELLUNE_SEED=<seed>.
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
        if (const char* fixed = std::getenv("TRELLUNE_SEED")) return std::strtoull(fixed, nullptr, 10);
        return (std::uint64_t(std::random_device()()) << 32) | std::random_device()();
    }
    std::uint64_t seed_;
    std::mt19937_64 engine_;
};
