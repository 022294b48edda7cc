#pragma once

#include <functional>

class QWidget;

// The application delegate's window (the main window), or null while it has none. The running
// application names where it comes from once at start-up and clears that before it goes.
QWidget* mainWindow();
void setMainWindowSource(std::function<QWidget*()> source);
