#pragma once

#include "preferences/KTSettingsViewControllerLogic.h"

#include <memory>

class QWidget;

// What the settings cells report, with the row key as identifier; the settings screen answers.
class KTSettingsCellDelegate {
  public:
    virtual ~KTSettingsCellDelegate() = default;
    virtual KTSettingsViewControllerLogic& settingsLogic() = 0;
    // A website row's field ended typing (Return, Tab, focus gone) or was cancelled (Escape).
    virtual void blockItemCellViewDidEndEditing(QWidget* cell, const std::string& text) = 0;
    virtual void blockItemCellViewDidCancelEditing(QWidget* cell) = 0;
};

// The cell of a row, made afresh from its content. A cell reports only while `generation` lives:
// the screen drops it at each rebuild, so the rows it replaces (which go by deleteLater, often from
// inside their own signal) stay silent. Data texts are shown as plain text.
QWidget* makeSettingsCell(const KTSettingsCellContent& content, KTSettingsCellDelegate& delegate,
                          const std::weak_ptr<char>& generation, QWidget* parent);

// The website field of a block-list row made by makeSettingsCell; null for other cells.
class QLineEdit;
QLineEdit* websiteFieldOfCell(QWidget* cell);
