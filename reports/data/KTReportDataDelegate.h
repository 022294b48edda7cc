#pragma once

class KTReportData;

// Told when the report's task or tag filter changed.
class KTReportDataDelegate {
  public:
    virtual ~KTReportDataDelegate() = default;
    virtual void reportDataDidUpdate(KTReportData& data) = 0;
};
