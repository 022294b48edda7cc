#pragma once

#include "ShellPorts.h"

#include <QObject>
#include <functional>

class QMenu;
class QSystemTrayIcon;

// The status item as a tray icon showing the idle icon, with a menu holding Quit. The attached
// main window is not here yet: showing and hiding it do nothing.
class QtTrayStatusPresenter : public QObject, public StatusPresenter {
    Q_OBJECT

  public:
    explicit QtTrayStatusPresenter(std::function<void()> quit, QObject* parent = nullptr);
    ~QtTrayStatusPresenter() override;

    void install() override;
    void remove() override;
    void showWindow() override {}
    void hideWindow() override {}

  private:
    std::function<void()> quit_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_ = nullptr;
};
