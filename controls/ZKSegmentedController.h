#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <vector>

class ZKSegment;
class ZKSegmentedControllerDataSource;
class ZKSegmentedControllerDelegate;

// A flat segmented control: equal-width segments in a rounded, bordered box, exactly one of them
// selected. Setting the count rebuilds the segments with their defaults (only the label colour
// is taken from the control), so titles and colours are set after the count. Indexes given to
// the per-segment setters must lie within the segments. The segments follow the control's size.
class ZKSegmentedController : public QWidget {
    Q_OBJECT

  public:
    // For the per-segment image and title colour setters.
    enum State { Selected = 0, Unselected = 1, Both = 2 };

    explicit ZKSegmentedController(QWidget* parent = nullptr);

    ZKSegmentedControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKSegmentedControllerDelegate* delegate) { delegate_ = delegate; }
    ZKSegmentedControllerDataSource* dataSource() const { return dataSource_; }
    void setDataSource(ZKSegmentedControllerDataSource* dataSource) { dataSource_ = dataSource; }

    qint64 numberOfSegments() const { return numberOfSegments_; }
    void setNumberOfSegments(qint64 count);
    qint64 selectSegmentIndex() const { return selectSegmentIndex_; }
    // Selects without asking the data source or telling the delegate.
    void setSelectSegmentIndex(qint64 index);
    ZKSegment* selectSegment() const { return selectSegment_; }
    const std::vector<ZKSegment*>& segmentsArray() const { return segmentsArray_; }

    void setTitleForSegmentWithIndex(const QString& title, qint64 index);
    void setImageForSegmentWithIndex(const QImage& image, qint64 index, State state);
    void setTitleColorForSegmentWithIndex(const QColor& color, qint64 index, int state = Both);

    QColor labelColor() const { return labelColor_; }
    void setLabelColor(const QColor& color);
    QColor selectedLabelColor() const { return selectedLabelColor_; }
    void setSelectedLabelColor(const QColor& color);
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& color);
    QColor selectedBackColor() const { return selectedBackColor_; }
    void setSelectedBackColor(const QColor& color);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    bool drawBacground() const { return drawBacground_; }
    void setDrawBacground(bool draw);

    // The action of every segment: the user clicked `sender`.
    void selectedSegment(ZKSegment* sender);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void configurateSegments();
    // Shares the width out again, as at build time, whenever the control's size changes.
    void layoutSegments();
    // Colours that the box itself takes: at set-up and on each appearance change.
    void updateColors();
    void updateShape();
    template <typename Apply> void forEachSegment(Apply apply);

    bool drawBacground_ = false;
    ZKSegmentedControllerDelegate* delegate_ = nullptr;
    ZKSegmentedControllerDataSource* dataSource_ = nullptr;
    qint64 numberOfSegments_ = 2;
    qint64 selectSegmentIndex_ = 0;
    QColor labelColor_;
    QColor selectedLabelColor_;
    QColor backColor_;
    QColor selectedBackColor_;
    QColor borderColor_;
    double cornerRadius_ = 5;
    double fontSize_ = 0;
    ZKSegment* selectSegment_ = nullptr;
    std::vector<ZKSegment*> segmentsArray_;
    QColor boxBackground_;
    QColor boxBorder_;
    QWidget* borderOverlay_ = nullptr;
};
