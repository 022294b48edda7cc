#pragma once

#include <QWidget>
#include <cstdint>

class KTGraphTypeControlDelegate;

// The two-icon switch between the bar chart (tab 0, left half) and the pie (tab 1, right half).
// A click tells the delegate only when it changed the tab; setting the tab from code never does.
class KTGraphTypeControl : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 72, kHeight = 28;

    explicit KTGraphTypeControl(QWidget* parent = nullptr);

    void setDelegate(KTGraphTypeControlDelegate* delegate) { delegate_ = delegate; }
    std::int64_t tab() const { return tab_; }
    void selectTab(std::int64_t tab, bool notify = false);
    // The left half, where a click chooses the bars.
    QRect barHalf() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    KTGraphTypeControlDelegate* delegate_ = nullptr;
    std::int64_t tab_ = 0;
};
