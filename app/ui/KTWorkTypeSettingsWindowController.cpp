/*
 * Builds and runs the dialog that edits one work type: a name and four editable boxes. setWorkType
 * fills the fields from the work type, leaving a box turns its text into a value and shows that
 * value's title, and Save passes the raw texts to saveWorkTypeFromFields. Nothing here writes to
 * the work type before Save, so Cancel has nothing to undo. The boxes are matched to values by
 * position and to their parsing rules by key.
 */
#include "app/ui/KTWorkTypeSettingsWindowController.h"

#include "controls/KTComboBox.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/Localized.h"
#include "platform/desktop/ZKColors.h"
#include "preferences/KTSettingsValueParsing.h"
#include "preferences/KTWorkTypeEditorLogic.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct Box {
    const char* label;
    const char* key;
};
// The order is a contract: setWorkType lists its values and savePressed reads boxes_[0] to
// boxes_[3] in this same order, so a row moved or added here must be changed there too.
const Box kBoxes[] = {{"Work interval duration", "pomodoroLenght"},
                      {"Short break duration", "restTime"},
                      {"Long break duration", "bigRestTime"},
                      {"Long break after", "pomodorosInPeriodCount"}};

// The constructor stores the settings key as the box's object name, so a box alone is enough to
// find its minimum and its titles.
std::string keyOf(const KTComboBox* box) {
    return box->objectName().toStdString();
}

} // namespace

KTWorkTypeSettingsWindowController::KTWorkTypeSettingsWindowController(QWidget* parent)
    : QDialog(parent), titles_(ZKTreeItem::create<KTAppSettings>()) {
    setWindowTitle(localized("Work type settings"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    std::vector<QLabel*> labels;
    const auto label = [&](const char* text) {
        labels.push_back(new QLabel(localized(text), this));
        return labels.back();
    };
    name_ = new QLineEdit(this);
    form->addRow(label("Work type name"), name_);
    for (const Box& b : kBoxes) {
        auto* box = new KTComboBox(this);
        box->setObjectName(b.key);
        box->setEditable(true);
        // Typed text stays in the field on Return and is not added to the list of ready-made
        // titles.
        box->setInsertPolicy(QComboBox::NoInsert);
        for (const std::string& title : KTAppSettings::titlesArrayForKey(b.key))
            box->addItem(QString::fromStdString(title));
        box->setDelegate(this);
        // Leaving the field or pressing Return reads the text against the key's minimum and writes
        // the result back as a title, so the user sees the value as it was understood.
        QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, [this, box] {
            showValue(box, workTypeComboBoxValue(box->currentText().toStdString(),
                                                 workTypeMinimumForKey(keyOf(box))));
        });
        boxes_.push_back(box);
        form->addRow(label(b.label), box);
    }
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(localized("Cancel"), this);
    auto* save = new QPushButton(localized("Save"), this);
    cancel->setObjectName("cancelButton");
    save->setObjectName("saveButton");
    save->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, this, [this] { savePressed(); });
    // The labels take the look's colour now and again whenever the look changes while it is open.
    const auto colorLabels = [labels] {
        const QColor color = colorNamed("activity_settings_label_color", colorWithHEX(0x262626));
        for (QLabel* l : labels)
            setPaletteColor(l, QPalette::WindowText, color);
    };
    colorLabels();
    // With the dialog as context the connection ends with it, so the captured label pointers are
    // not used afterwards.
    QObject::connect(&Appearance::instance(), &Appearance::changed, this, colorLabels);
}

KTWorkTypeSettingsWindowController::~KTWorkTypeSettingsWindowController() {
    // The dialog's own destructor hides it, which ends a box's editing after this part is gone.
    for (KTComboBox* box : boxes_) {
        box->setDelegate(nullptr);
        // The slot calls showValue, which needs workType_ and titles_, both destroyed before the
        // base destructor runs. The box is named as receiver because it was the context in the
        // connect.
        QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
    }
}

KTComboBox* KTWorkTypeSettingsWindowController::comboBoxForKey(const std::string& key) const {
    for (KTComboBox* box : boxes_)
        if (keyOf(box) == key) return box;
    return nullptr;
}

// Without a work type the box is blanked, whatever the value.
void KTWorkTypeSettingsWindowController::showValue(KTComboBox* box, std::uint64_t value) {
    if (!workType_) return box->setCurrentText(QString());
    box->setCurrentText(QString::fromStdString(titles_->titleStringForCustomValueWithKey(value, keyOf(box))));
}

void KTWorkTypeSettingsWindowController::setWorkType(std::shared_ptr<KTWorkType> workType) {
    workType_ = std::move(workType);
    name_->setText(workType_ ? QString::fromStdString(workType_->title()) : QString());
    // The zeros for a null work type only fill the array; showValue blanks the boxes in that case.
    const std::uint64_t values[] = {workType_ ? workType_->workIntervalDuration() : 0,
                                    workType_ ? workType_->shortBreakIntervalDuration() : 0,
                                    workType_ ? workType_->longBreakIntervalDuration() : 0,
                                    workType_ ? workType_->longBreakAfterIntervals() : 0};
    // The loop runs over boxes_ but indexes values, so values needs an entry for each row of
    // kBoxes.
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        showValue(boxes_[i], values[i]);
    name_->setFocus();
}

void KTWorkTypeSettingsWindowController::savePressed() {
    // With no work type there is nothing to write to, so Save ends as Cancel does.
    if (!workType_) return reject();
    const KTWorkTypeEditorFields fields{name_->text().toStdString(), boxes_[0]->currentText().toStdString(),
                                        boxes_[1]->currentText().toStdString(),
                                        boxes_[2]->currentText().toStdString(),
                                        boxes_[3]->currentText().toStdString()};
    // A refused save keeps the dialog open with the typed texts intact; only a successful one
    // reaches accept(), which an opener listening to finished sees as Accepted.
    if (!saveWorkTypeFromFields(*workType_, fields)) {
        name_->setFocus();
        return;
    }
    accept();
}

// Reached through the delegate set on each box in the constructor, so all four boxes share the
// same wait.
void KTWorkTypeSettingsWindowController::comboBoxBecomeFirstResponder(KTComboBox* box) {
    box->openListAfter(0.3);
}
