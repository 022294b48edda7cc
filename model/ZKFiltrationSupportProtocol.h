#pragma once

#include "model/ZKFilterProtocol.h"

#include <vector>

// An item that can be tested against filters; only such items pass a ZKFilteredContainer.
class ZKFiltrationSupportProtocol {
  public:
    virtual ~ZKFiltrationSupportProtocol() = default;

    virtual bool isMatchingFilter(const ZKFilterProtocol& filter) const = 0;
    // Every filter matches (true for none).
    virtual bool isMatchingFiltersArray(const std::vector<const ZKFilterProtocol*>& filters) const = 0;
};
