#pragma once

#include "reports/data/ChartGeometry.h"

#include <QFont>
#include <QPointF>
#include <QStringList>
#include <QWidget>
#include <vector>

class KTBarChartViewDataSource;
class KTBarChartViewDelegate;

// The report's bars with a dashed target line, date labels turned by 45 degrees and a value grid
// (the value axis itself, its numbers and title, is hidden).
// Everything drawn is read from the data source by configureHost (or reloadHost) and kept until
// the next build. A sideways drag pans the bars, never before the first one; a click in a real
// bar's column tells the delegate.
class KTBarChartView : public QWidget {
    Q_OBJECT

  public:
    explicit KTBarChartView(QWidget* parent = nullptr);

    void setDataSource(KTBarChartViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(KTBarChartViewDelegate* delegate) { delegate_ = delegate; }

    // Reads the data source anew and shows the bars from the first one.
    void configureHost();
    // Reads the data source anew and keeps the pan.
    void reloadHost();

    // The layout of the last build at the view's present size.
    ChartGeometry::BarChart geometry() const;
    double panLocation() const { return location_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct Snapshot {
        std::vector<double> values;
        QStringList labels;
        double longestLabelWidth = 0;
        std::size_t realBars = 0;
        double maxValue = 0;
        double goal = 0;
        QString dateTitle;
    };
    void readDataSource();
    void paintGrid(QPainter& painter, const ChartGeometry::BarChart& chart) const;
    void paintBars(QPainter& painter, const ChartGeometry::BarChart& chart) const;
    void paintGoal(QPainter& painter, const ChartGeometry::BarChart& chart) const;
    void paintDateAxis(QPainter& painter, const ChartGeometry::BarChart& chart) const;

    KTBarChartViewDataSource* dataSource_ = nullptr;
    KTBarChartViewDelegate* delegate_ = nullptr;
    Snapshot data_;
    QFont font_;
    double location_ = 0;
    QPointF pressPos_, lastPos_;
    bool dragged_ = false;
};
