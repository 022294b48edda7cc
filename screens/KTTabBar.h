#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

// The details window's tab strip: one item per tab, the selected one drawn as a raised tab.
// Clicks select an item only while the strip is enabled.
class KTTabBar : public QWidget {
    Q_OBJECT

  public:
    explicit KTTabBar(QStringList titles, QWidget* parent = nullptr);

    int selectedTabIndex() const { return selected_; }
    void setSelectedTabIndex(int index);
    bool enable() const { return enable_; }
    void setEnable(bool enable) { enable_ = enable; update(); }
    QRect itemRect(int index) const;

    // A click chose another item.
    std::function<void(int index)> onSelectTab;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QStringList titles_;
    int selected_ = 0;
    bool enable_ = true;
};
