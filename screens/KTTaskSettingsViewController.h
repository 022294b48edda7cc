#pragma once

#include "screens/HVCustomCell.h"
#include "screens/logic/details/HVDatailConfigurator.h"
#include "screens/logic/details/HVDatailModel.h"
#include "screens/logic/details/HVDatailModelDelegate.h"

#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <map>
#include <memory>
#include <string>

class KTAppSettings;
class KTTask;
class KTWorkTypeEditorPort;

// The detail editor: one row per field of the task (title, notes, work type, due date, tags,
// counts), each row a reused cell. Edits are stored when a row's editing ends; endEditing ends it
// at once, without waiting for focus events (a hidden window sends none). The same task handed
// in again (after every sync and recorded interval) keeps the row being edited, its focus, cursor
// and text: a title or note typed so far is stored, a half-typed tag or count is not.
class KTTaskSettingsViewController : public QScrollArea,
                                     private HVCustomCellDelegate,
                                     private HVDatailModelDelegate {
    Q_OBJECT

  public:
    explicit KTTaskSettingsViewController(QWidget* parent = nullptr);
    ~KTTaskSettingsViewController() override;

    // The application's settings (work types), asked afresh each time; may answer null.
    void setSettingsSource(std::function<KTAppSettings*()> source) { settings_ = std::move(source); }
    // The work-type editor behind "Add Work Type"; without one the menu does not offer it.
    void setWorkTypeEditor(KTWorkTypeEditorPort* editor) { workTypeEditor_ = editor; }

    void setTask(const std::shared_ptr<KTTask>& task);
    const std::shared_ptr<KTTask>& task() const { return model_.task(); }
    // Rebuilds the rows and fills them (the row being edited keeps what it holds).
    void refresh();
    // Stores what the row being edited holds and ends its editing.
    void endEditing();
    bool isEdtiting() const { return editingCell_ != nullptr; }

    const HVDatailConfigurator& configurator() const { return configurator_; }
    // The shown row's cell with that key, or null.
    HVCustomCell* cell(const std::string& key) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // HVCustomCellDelegate
    Value customCellWithKeyDidChangeValue(const std::string& key, const Value& value) override;
    void customCellDidStartEditing(HVCustomCell& cell) override;
    void customCellDidEndEditing(HVCustomCell& cell) override;
    void customCellNextKeyView(HVCustomCell& cell) override;
    void customCellDidChangeText(HVCustomCell& cell) override;
    // HVDatailModelDelegate
    void datailModelDidUpdate() override { refresh(); }
    void willUpdateParamentWithType(const std::string&) override { dontReload_ = true; }
    void didUpdateParameterWithType(const std::string& key) override;

    HVCustomCell* makeCell(const HVRow& row);
    void fill(HVCustomCell& cell, const HVRow& row);
    int heightOf(const HVCustomCell& cell) const;
    void layoutRows();
    void createWorkType();

    HVDatailConfigurator configurator_;
    HVDatailModel model_;
    QWidget* rows_;
    std::map<std::string, HVCustomCell*> cells_;
    QPointer<HVCustomCell> editingCell_;
    std::function<KTAppSettings*()> settings_;
    KTWorkTypeEditorPort* workTypeEditor_ = nullptr;
    bool changingValue_ = false;
    bool dontReload_ = false;
};
