#pragma once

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

// A top-level window over the model its data source hands over. The data source outlives it.
class KTBaseWindowController : public QWidget {
    Q_OBJECT

  public:
    explicit KTBaseWindowController(KTBaseWindowControllerDataSource& dataSource, QWidget* parent = nullptr);

    std::shared_ptr<KTTasksList> tasksList() const { return dataSource_.tasksList(); }
    KTAppSettings* settings() const { return dataSource_.appSettings(); }
    // On the timer screen's tick: re-reads the model and redraws what changed.
    virtual void updateFromModel() {}

  private:
    KTBaseWindowControllerDataSource& dataSource_;
};
