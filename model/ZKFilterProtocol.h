#pragma once

#include <memory>

// The kinds of filter an item can be tested against (ZKFiltrationSupportProtocol). A marker: each
// filter class says what it holds, and the filtered items know each class's rule.
class ZKFilterProtocol {
  public:
    virtual ~ZKFilterProtocol() = default;
};

using ZKFilterPtr = std::shared_ptr<const ZKFilterProtocol>;

// The filter every item passes.
class ZKEmptyFilter : public ZKFilterProtocol {
  public:
    static std::shared_ptr<ZKEmptyFilter> emptyFilter() { return std::make_shared<ZKEmptyFilter>(); }
};
