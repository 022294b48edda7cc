#pragma once

#include "app/ui/KTWorkTypeSettingsWindowController.h"
#include "tasks/KTWorkTypeEditorPort.h"

#include <QPointer>
#include <functional>

// The work-type editor window behind the port: one editor at a time, window-modal over the window
// its opener names, gone when closed. Opening another ends the open one as Cancel would.
class KTWorkTypeEditorWindow : public KTWorkTypeEditorPort {
  public:
    // The window the editor is modal to, asked at each opening; null makes it a window of its own.
    explicit KTWorkTypeEditorWindow(std::function<QWidget*()> parentWindow) : parentWindow_(std::move(parentWindow)) {}
    ~KTWorkTypeEditorWindow() override;

    void openWorkType(const std::shared_ptr<KTWorkType>& workType, std::function<void(bool saved)> ended) override;
    // The open editor, else null.
    KTWorkTypeSettingsWindowController* editor() const { return editor_; }

  private:
    std::function<QWidget*()> parentWindow_;
    QPointer<KTWorkTypeSettingsWindowController> editor_;
};
