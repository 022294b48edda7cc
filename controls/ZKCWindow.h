#pragma once

#include <QWidget>

// The pull-down window of a ZKCDatePicker: a popup owned by the picker, closed by a click
// elsewhere like any popup.
class ZKCWindow : public QWidget {
    Q_OBJECT

  public:
    explicit ZKCWindow(QWidget* owner);

  signals:
    // The window went away, whoever closed it.
    void didResignKey();

  protected:
    void hideEvent(QHideEvent* event) override;
};
