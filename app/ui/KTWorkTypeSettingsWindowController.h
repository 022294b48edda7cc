#pragma once

#include "controls/KTComboBoxDelegate.h"
#include "settings/KTAppSettings.h"

#include <QDialog>
#include <memory>

class KTComboBox;
class KTWorkType;
class QLineEdit;

// The work-type editor: a name and four boxes (work interval, short break, long break, long break
// after) filled from the work type given, written to it only by Save. A blank name alerts and
// keeps the editor open. Escape, Cancel and closing the window reject it; its opener decides what a
// reject means. Each box shows a clean number with its unit after its edit ends.
class KTWorkTypeSettingsWindowController : public QDialog, private KTComboBoxDelegate {
    Q_OBJECT

  public:
    explicit KTWorkTypeSettingsWindowController(QWidget* parent = nullptr);
    ~KTWorkTypeSettingsWindowController() override;

    const std::shared_ptr<KTWorkType>& workType() const { return workType_; }
    void setWorkType(std::shared_ptr<KTWorkType> workType);
    QLineEdit* workTypeNameTextField() const { return name_; }
    // The boxes by the settings key each mirrors.
    KTComboBox* comboBoxForKey(const std::string& key) const;

    void savePressed();

  private:
    void comboBoxBecomeFirstResponder(KTComboBox* box) override;
    void showValue(KTComboBox* box, std::uint64_t value);

    // Gives each value its unit word as the settings rows do.
    std::shared_ptr<KTAppSettings> titles_;
    std::shared_ptr<KTWorkType> workType_;
    QLineEdit* name_ = nullptr;
    std::vector<KTComboBox*> boxes_;
};
