#pragma once

#include "controls/ZKColorCircleViewDelegate.h"

#include <QWidget>
#include <cstddef>
#include <limits>
#include <vector>

class ZKColorCircleView;
class ZKColorSegmentControlDataSource;
class ZKColorSegmentControlDelegate;

// A row of colour circles acting as a segmented control: a click selects a circle, a second
// click on it clears the selection. The circles are laid out for the size the control has when
// its data source is set.
class ZKColorSegmentControl : public QWidget, public ZKColorCircleViewDelegate {
    Q_OBJECT

  public:
    static constexpr std::size_t NotFound = std::numeric_limits<std::size_t>::max();

    explicit ZKColorSegmentControl(QWidget* parent = nullptr);

    ZKColorSegmentControlDataSource* dataSource() const { return dataSource_; }
    // Removes every circle and builds them again from the new data source.
    void setDataSource(ZKColorSegmentControlDataSource* dataSource);
    ZKColorSegmentControlDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKColorSegmentControlDelegate* delegate) { delegate_ = delegate; }

    std::size_t selectedIndex() const { return selectedIndex_; }
    // Selects without telling the delegate.
    void setSelectedIndex(std::size_t index);
    int borderType() const { return borderType_; }
    void setBorderType(int type);
    const std::vector<ZKColorCircleView*>& colorCirclesArray() const { return colorCirclesArray_; }

    void colorCircleViewDidSelect(ZKColorCircleView* circle) override;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void configureControl();

    int borderType_ = 0;
    std::size_t selectedIndex_ = 0;
    ZKColorSegmentControlDataSource* dataSource_ = nullptr;
    ZKColorSegmentControlDelegate* delegate_ = nullptr;
    std::vector<ZKColorCircleView*> colorCirclesArray_;
};
