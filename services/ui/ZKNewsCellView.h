#pragma once

#include "services/ui/ZKNewsActionsContainer.h"

#include <QImage>
#include <QWidget>
#include <memory>

class QLabel;
class ZKBaseNewsItem;
class ZKNewsCellView;

class ZKNewsCellViewDelegate {
  public:
    virtual ~ZKNewsCellViewDelegate() = default;
    virtual void newsCellDoActionAtIndex(ZKNewsCellView& cell, const QString& title, int index) = 0;
    // A press on the row outside its buttons.
    virtual void newsCellWasPressed(ZKNewsCellView& cell) = 0;
};

// One row of the news window: picture, title and date, and when selected the message and the
// item's buttons below. Every feed text is shown as plain text.
class ZKNewsCellView : public QWidget, private ZKNewsActionProtocol {
    Q_OBJECT

  public:
    explicit ZKNewsCellView(QWidget* parent = nullptr);

    void setDelegate(ZKNewsCellViewDelegate* delegate) { delegate_ = delegate; }
    // `fallback` stands in for a missing or unreadable picture.
    void configurateWithNews(std::shared_ptr<ZKBaseNewsItem> item, const QImage& fallback);
    const std::shared_ptr<ZKBaseNewsItem>& news() const { return item_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // The extra height of the item's expanded row at that width.
    static double datailPartHeightForNews(const ZKBaseNewsItem& item, double width);

    QLabel* titleField() const { return titleField_; }
    QLabel* dateField() const { return dateField_; }
    QLabel* messageField() const { return messageField_; }
    ZKNewsActionsContainer* actionsView() const { return actionsView_; }
    bool readStateVisible() const { return isNew_; }
    const QImage& icon() const { return icon_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // The named colours of the current look; again on every change of look.
    void applyColors();
    void doActionAtIndex(const QString& title, int index) override;
    void updateState();
    void updateTitle();

    ZKNewsCellViewDelegate* delegate_ = nullptr;
    std::shared_ptr<ZKBaseNewsItem> item_;
    bool selected_ = false;
    bool isNew_ = false;
    QImage icon_;
    QLabel* titleField_;
    QLabel* dateField_;
    QLabel* messageField_;
    ZKNewsActionsContainer* actionsView_;
};
