#pragma once

#include <QMargins>
#include <QWidget>
#include <memory>

class KTAppSettings;
class KTTasksList;

// What a window opened from the timer screen reads of the model. Asked afresh at every use: a load
// replaces the task list.
class KTBaseWindowControllerDataSource {
  public:
    virtual ~KTBaseWindowControllerDataSource() = default;
    virtual std::shared_ptr<KTTasksList> tasksList() = 0;
    virtual KTAppSettings* appSettings() = 0;
};

// A top-level window over the model its data source hands over. The data source outlives it. It
// opens on the free area of its screen (panels left free), title bar and borders included.
class KTBaseWindowController : public QWidget {
    Q_OBJECT

  public:
    // Room for the window manager's title bar and borders, which X tells only once the window is
    // on the screen.
    static constexpr QMargins kFrameAllowance{8, 40, 8, 8};

    explicit KTBaseWindowController(KTBaseWindowControllerDataSource& dataSource, QWidget* parent = nullptr);

    // Where a window opens on a screen's free `area`: its `preferred` size, shrunk so that it fits
    // with its `frame`, never below its `minimum`, centred on the area. The inside of the window,
    // in global coordinates; a minimum larger than the area keeps the frame's top-left on it.
    static QRect openingGeometry(QSize preferred, QSize minimum, QMargins frame, const QRect& area);

    std::shared_ptr<KTTasksList> tasksList() const { return dataSource_.tasksList(); }
    KTAppSettings* settings() const { return dataSource_.appSettings(); }
    // Every half second while the window is open: re-reads the model and redraws what changed.
    virtual void updateFromModel() {}

  protected:
    // The first show opens the window at openingGeometry on its screen; later ones keep where the
    // user put it.
    void showEvent(QShowEvent* event) override;

  private:
    KTBaseWindowControllerDataSource& dataSource_;
    bool opened_ = false;
};
