#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

class ZKSyncControlCellView;

// Answers the image a ZKSyncControlCellView draws.
class ZKSyncControlCellViewDataSource {
  public:
    virtual ~ZKSyncControlCellViewDataSource() = default;
    virtual QImage syncControlCellViewSyncImage(ZKSyncControlCellView& view) = 0;
};

// The turning image of a ZKSyncControl: its data source's image centred in the view (a larger
// one is clipped), turned by `rotation` radians about the view's centre.
class ZKSyncControlCellView : public QWidget {
    Q_OBJECT

  public:
    explicit ZKSyncControlCellView(QWidget* parent = nullptr);

    // Non-owning; its owner clears it before letting go.
    void setDataSource(ZKSyncControlCellViewDataSource* dataSource) { dataSource_ = dataSource; }
    double rotation() const { return rotation_; }
    void setRotation(double radians);

    // Where an image's top-left corner goes: centred, each coordinate cut toward zero.
    static QPoint imageOrigin(QSize viewSize, QSize imageSize);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ZKSyncControlCellViewDataSource* dataSource_ = nullptr;
    double rotation_ = 0;
};
