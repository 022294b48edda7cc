#include "reports/KTBaseWindowController.h"

KTBaseWindowController::KTBaseWindowController(KTBaseWindowControllerDataSource& dataSource, QWidget* parent)
    : QWidget(parent, Qt::Window), dataSource_(dataSource) {}
