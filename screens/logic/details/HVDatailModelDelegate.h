#pragma once

#include <string>

// What the detail editor's model tells its editor about its writes.
class HVDatailModelDelegate {
  public:
    virtual ~HVDatailModelDelegate() = default;
    // Rows may have come or gone (the due date was switched, a work type was made).
    virtual void datailModelDidUpdate() = 0;
    // A write is about to make the task list hand the same task back.
    virtual void willUpdateParamentWithType(const std::string& key) = 0;
    // The field of that row key was written.
    virtual void didUpdateParameterWithType(const std::string& key) = 0;
};
