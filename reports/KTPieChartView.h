#pragma once

#include <QColor>
#include <QWidget>
#include <vector>

class KTPieChartViewDataSource;

// The report's pie: slices clockwise from the east, the radius three eighths of the view's height,
// centred a little left of the middle so the legend fits beside it. configurateHost reads the
// data source; the drawing keeps those slices until the next build.
class KTPieChartView : public QWidget {
    Q_OBJECT

  public:
    explicit KTPieChartView(QWidget* parent = nullptr);

    void setDataSource(KTPieChartViewDataSource* dataSource) { dataSource_ = dataSource; }
    void configurateHost();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KTPieChartViewDataSource* dataSource_ = nullptr;
    std::vector<double> shares_;
    std::vector<QColor> colors_;
};
