#pragma once

#include <QPointer>
#include <QWidget>

class KTAppSettings;
class KTTasksListModel;
class ZKNavigationController;

// The base of every screen shown in a ZKNavigationController. The view is made on first use by
// loadView and belongs to the screen: it is deleted with it. The four hooks do nothing here;
// screens override the ones they need.
class ZKViewController {
  public:
    ZKViewController() = default;
    virtual ~ZKViewController();
    ZKViewController(const ZKViewController&) = delete;
    ZKViewController& operator=(const ZKViewController&) = delete;

    QWidget* view();
    // The stack that shows this screen; set by the stack on a push (name spelled so).
    ZKNavigationController* navigationControler() const { return navigationControler_; }
    void setNavigationControler(ZKNavigationController* controller) { navigationControler_ = controller; }

    virtual void update() {}
    virtual void zkViewControllerWillAppear() {}
    virtual void zkViewControllerDidAppear() {}
    virtual void zkViewControllerWillDesappear() {}

  protected:
    virtual QWidget* loadView() = 0;

  private:
    QPointer<QWidget> view_;
    ZKNavigationController* navigationControler_ = nullptr;
};

// How the screens that show the task list reach the model.
class KTBaseViewControllerDataSource {
  public:
    virtual ~KTBaseViewControllerDataSource() = default;
    // Null while the model has none.
    virtual KTTasksListModel* tasksList() const = 0;
    virtual KTAppSettings* appSettings() const = 0;
};

// A screen that reads the task list and settings through its data source (held weakly: the owner
// clears it before it goes). Setting a data source refreshes the screen at once.
class KTBaseViewController : public ZKViewController {
  public:
    KTBaseViewControllerDataSource* dataSource() const { return dataSource_; }
    void setDataSource(KTBaseViewControllerDataSource* dataSource);
    KTTasksListModel* tasksList() const;
    KTAppSettings* settings() const;

  private:
    KTBaseViewControllerDataSource* dataSource_ = nullptr;
};
