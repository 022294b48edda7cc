#pragma once

#include "services/ZKNewsCenterPorts.h"
#include "services/ui/ZKNewsCellView.h"
#include "services/ui/ZKSubscribeButton.h"

#include <QImage>
#include <QWidget>
#include <functional>

class NewsLoadingIndicator;
class QLabel;
class QListView;
class ZKNewsListModel;

// The "News & Offers" window: the news centre's items newest first, one row each; the selected row
// expands to its message and buttons, and selecting a row marks its item read. Only rows in view
// hold a cell. While it is open the window is a delegate of the centre and keeps it "visible".
class ZKNewsWindowController : public QWidget,
                               public ZKNewsCenterDelegate,
                               private ZKNewsCellViewDelegate,
                               private ZKSubscribeButtonDelegate {
    Q_OBJECT

  public:
    struct Options {
        // Shown for an item whose picture is missing or unreadable.
        QImage fallbackIcon;
        // Starts the newsletter sign-up; run after the click's event has finished.
        std::function<void()> subscribe;
    };

    ZKNewsWindowController(ZKNewsCenter& center, Options options, QWidget* parent = nullptr);
    ~ZKNewsWindowController() override;

    int selectedRow() const { return selectedRow_; }
    // 60 points, and the selected row its detail height more at the table's width.
    int heightOfRow(int row) const;
    // The cell on that row; null when the row is out of view or does not exist.
    ZKNewsCellView* cellForRow(int row) const;
    // Selects as the user does.
    void selectRow(int row);

    QListView* tableView() const { return tableView_; }
    QLabel* noNewsField() const { return noNewsField_; }
    ZKSubscribeButton* subscribeButton() const { return subscribeButton_; }
    NewsLoadingIndicator* progressIndicator() const { return progressIndicator_; }

    void newsCenterDidBeginLoading(ZKNewsCenter& center) override;
    void newsCenterDidLoadData(ZKNewsCenter& center) override;
    void newsCenterDidFailLoading(ZKNewsCenter& center) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The named colours of the current look; again on every change of look.
    void applyColors();
    void newsCellDoActionAtIndex(ZKNewsCellView& cell, const QString& title, int index) override;
    void newsCellWasPressed(ZKNewsCellView& cell) override;
    void subscribeButtonMouseDownEvent() override;
    void subscribeToNews();
    void tableViewSelectionDidChange();
    void selectFirstRowAutomatically();
    void updateNoNewsLabel();
    void reloadTable();
    void heightsChanged();
    void updateVisibleCells();
    void stopIndicator();
    void windowWillClose();
    int rowOfCell(const ZKNewsCellView& cell) const;

    ZKNewsCenter& center_;
    Options options_;
    bool firstOpen_ = false;
    bool autoSelection_ = false;
    bool closed_ = false;
    int selectedRow_ = -1;
    ZKNewsListModel* model_;
    QListView* tableView_;
    QLabel* noNewsField_;
    QWidget* separator_;
    ZKSubscribeButton* subscribeButton_;
    NewsLoadingIndicator* progressIndicator_ = nullptr;
};
