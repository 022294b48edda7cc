#pragma once

// The kinds of filter a task can be tested against (KTTask::isMatchingFilter). A marker: each
// filter class says what it holds, and the task knows each class's rule.
class ZKFilterProtocol {
  public:
    virtual ~ZKFilterProtocol() = default;
};

// The filter every item passes.
class ZKEmptyFilter : public ZKFilterProtocol {};
