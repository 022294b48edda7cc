#pragma once

#include "reports/data/KTPieObject.h"

#include <QWidget>
#include <vector>

class KTLegendPartView;

// The pie's legend: one entry per slice in the slice's colour, in one full-width column up to six
// slices, else in two half-width columns of six.
class KTLegendView : public QWidget {
    Q_OBJECT

  public:
    explicit KTLegendView(QWidget* parent = nullptr);

    void setPieObjects(const std::vector<KTPieObject>& objects, bool showIntervals);
    const std::vector<KTLegendPartView*>& entries() const { return entries_; }
    // "34% (3 intervals)": the share in whole per cent and the amount.
    static QString progressText(const KTPieObject& object, bool showIntervals);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layoutEntries();

    std::vector<KTLegendPartView*> entries_;
};
