#pragma once

#include "controls/ZKSyncControlCellView.h"

#include <QPushButton>

class QVariantAnimation;

// The task list's sync button: the image "sync", turning about its centre once a second while a
// sync is shown. Ending the sync lets the running turn finish; each turn's end decides whether
// another follows. The button draws nothing of its own; its image view turns.
class ZKSyncControl : public QPushButton, private ZKSyncControlCellViewDataSource {
    Q_OBJECT

  public:
    explicit ZKSyncControl(QWidget* parent = nullptr);
    ~ZKSyncControl() override;

    bool synking() const { return synking_; }
    // Nothing when unchanged; YES starts turning, NO lets the running turn end.
    void setSynking(bool synking);
    // Whether a turn is running now.
    bool isAnimating() const { return animating_; }
    // Removes the running turn at once; while syncing is shown a fresh turn follows.
    void stopSyncingAtTheMoment();
    // Lays the image view over the whole control, upright unless a turn runs.
    void updateCellView();

    ZKSyncControlCellView* syncControlCellView() const { return syncControlCellView_; }
    // The turn, made on first use: 0 to 6.28 radians in 1 s, linear. Tests move its time.
    QVariantAnimation* animation();

    // The "sync" artwork at that size in points.
    static QImage syncImage(int size);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage syncControlCellViewSyncImage(ZKSyncControlCellView& view) override;
    void startAnimation();
    void animationStateChanged(int newState);

    bool synking_ = false;
    bool animating_ = false;
    QVariantAnimation* animation_ = nullptr;
    ZKSyncControlCellView* syncControlCellView_;
    QImage image_;
};
