#pragma once

#include "tasks/KTLocalDataTreeItem.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>

// A seeded tree of the real root at the scale to design for: tasks with tags, notes, repeats and
// due dates, recorded intervals spread over ten years at the full count, and changed settings.
// The same seed and scale give the same tree; ids are drawn from the seed too, except those of
// tags and tag links, which the tags container makes.
struct DesignScale {
    int tasks = 10'000;
    int records = 200'000;
    std::uint64_t seed = 20261214;

    // The full scale divided by `divisor` (1, 2, 4, 8 for the complexity runs).
    static DesignScale fraction(int divisor) { return {10'000 / divisor, 200'000 / divisor}; }
};

std::shared_ptr<KTLocalDataTreeItem> makeDesignScaleRoot(const DesignScale& scale = {});

// One side's 1% of the tasks and records: half of it renamed tasks, a quarter deleted records and
// a quarter new records, each starting with the record it is put before.
void changeOnePercent(const KTLocalDataTreeItem& root, std::mt19937& random, const std::string& side);
