/*
 * Loads a screen's view on first request, and gives task-list screens their model and settings
 * through the data source, or null while none is set.
 */
#include "app/ui/ZKViewController.h"

#include <QWidget>

ZKViewController::~ZKViewController() {
    // The stack's view may have deleted it already with itself.
    delete view_;
}

QWidget* ZKViewController::view() {
    // view_ turns null when the widget is deleted elsewhere, so a later call loads a new one.
    if (!view_) view_ = loadView();
    return view_;
}

void KTBaseViewController::setDataSource(KTBaseViewControllerDataSource* dataSource) {
    dataSource_ = dataSource;
    update();
}

KTTasksListModel* KTBaseViewController::tasksList() const {
    return dataSource_ ? dataSource_->tasksList() : nullptr;
}

KTAppSettings* KTBaseViewController::settings() const {
    return dataSource_ ? dataSource_->appSettings() : nullptr;
}
