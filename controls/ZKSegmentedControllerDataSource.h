#pragma once

#include <QtGlobal>

// May refuse a click that would change the selection; by default every click is accepted.
class ZKSegmentedControllerDataSource {
  public:
    virtual ~ZKSegmentedControllerDataSource() = default;
    virtual bool canChangeSelectFromToIndex(qint64 /*current*/, qint64 /*clicked*/) { return true; }
};
