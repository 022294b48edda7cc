#pragma once

#include <cstdint>

class KTGraphTypeControlDelegate {
  public:
    virtual ~KTGraphTypeControlDelegate() = default;
    // The user chose the other chart: 0 bars, 1 pie.
    virtual void graghTypeControlDidChangeSelectedTab(std::int64_t tab) = 0;
};
