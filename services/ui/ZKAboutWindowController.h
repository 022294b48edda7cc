#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "services/ZKAboutRows.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class ZKAboutBaseView;
class ZKAdvertisingAppsList;

// The about window: the application's name, version and copyright, the action rows, the follow-us
// buttons and the maker's other applications, one column of rows. A click on an action or
// application row does what ZKAboutRows says and leaves no selection. The window is fitted to the
// rows up to the first two applications; the rest are reached by scrolling. It follows
// the list's update notification and the look while it lives.
class ZKAboutWindowController : public QWidget {
    Q_OBJECT

  public:
    struct Options {
        QString appName;
        QString version;
        QString copyright;
        ZKRate* rate = nullptr;
        ZKNewsCenter* newsCenter = nullptr;
        // The other applications; null: none.
        const ZKAdvertisingAppsList* apps = nullptr;
        // Where the applications' icon folders are ("…/AdvertisingPackage/Banners").
        std::string bannersFolder;
    };

    explicit ZKAboutWindowController(Options options, QWidget* parent = nullptr);
    ~ZKAboutWindowController() override;

    // Held without ownership; the owner clears it before it goes. Rebuilds the rows.
    void setDelegate(ZKAboutWindowControllerDelegate* delegate);
    // Rebuilds the rows from the list and refits the window.
    void reloadBanners();

    int numberOfRows() const { return int(rows_.size()); }
    // The view of a row; null for a row that does not exist.
    ZKAboutBaseView* viewForRow(int row) const;
    // Does what a click on the row does.
    void selectRow(int row);

  private:
    void applyColors();
    std::size_t appsCount() const;
    ZKAboutBaseView* makeRow(std::size_t row);
    QImage iconOfApp(std::size_t index) const;

    Options options_;
    ZKAboutWindowControllerDelegate* delegate_ = nullptr;
    QScrollArea* scrollArea_;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    std::vector<QPointer<ZKAboutBaseView>> rows_;
    NotificationCenter::Token listObserver_ = 0;
};
