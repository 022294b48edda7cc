// Strips for the switch, text fields, flat pop-up button, scroller, combo box and date pickers,
// each state named beside its control.
#include "controls/Brisktoggle.h"
#include "controls/HVPopUpButton.h"
#include "controls/HVScroller.h"
#include "controls/HVTextField.h"
#include "controls/KTComboBox.h"
#include "controls/KTDatePicker.h"
#include "controls/ZKCDatePicker.h"
#include "controls/ZKDatePickerView.h"
#include "controls/ZKSecureTextField.h"
#include "controls/ZKSecureTextFieldBackView.h"
#include "controls/ZKTextField.h"
#include "platform/desktop/ZKColors.h"
#include "platform/foundation/Clock.h"
#include "tests/controls/gallery/GallerySection.h"

#include <QFormLayout>
#include <QListWidget>

namespace {

// One control per row, its state named on the left.
class StateList {
  public:
    StateList() : strip_(new QWidget), form_(new QFormLayout(strip_)) {}

    // The form makes the widget a child of the strip. The widget comes back with its own type, so
    // a caller can set its state in the same statement.
    template <typename Widget> Widget* add(const QString& state, Widget* widget, int width, int height) {
        widget->setFixedSize(width, height);
        form_->addRow(state, widget);
        return widget;
    }
    // The list does not delete the strip: it outlives this helper and passes to the caller.
    QWidget* strip() const { return strip_; }

  private:
    // Declared before form_, because members are initialised in this order and the form is built
    // on the strip.
    QWidget* strip_;
    QFormLayout* form_;
};

Brisktoggle* unitsSwitch(int state, bool mixed = false) {
    auto* toggle = new Brisktoggle;
    toggle->cell().setOnSwitchLabel(QStringLiteral("Intervals"));
    toggle->cell().setOffSwitchLabel(QStringLiteral("Hours"));
    // Set before the state, so that the mixed state is already allowed when it is asked for.
    toggle->setAllowsMixedState(mixed);
    toggle->setState(state);
    return toggle;
}

// Only the function is stored at start-up. It runs when the gallery builds a panel, so each panel
// gets widgets of its own.
const GalleryRegistration switches(QStringLiteral("Brisktoggle"), [] {
    StateList list;
    list.add(QStringLiteral("off"), unitsSwitch(BrisktoggleCell::OffState), 180, 26);
    list.add(QStringLiteral("on"), unitsSwitch(BrisktoggleCell::OnState), 180, 26);
    list.add(QStringLiteral("mixed (no labels)"), unitsSwitch(BrisktoggleCell::MixedState, true), 180, 26);
    list.add(QStringLiteral("disabled, on"), unitsSwitch(BrisktoggleCell::OnState), 180, 26)
        ->setEnabled(false);
    return list.strip();
});

const GalleryRegistration textFields(QStringLiteral("Text fields"), [] {
    StateList list;
    list.add(QStringLiteral("placeholder"), new ZKTextField, 220, 30)
        ->setPlaceholderString(QStringLiteral("E-mail"));
    list.add(QStringLiteral("text"), new ZKTextField, 220, 30)->setText(QStringLiteral("name@example.com"));
    auto* readOnly = list.add(QStringLiteral("not editable"), new ZKTextField, 220, 30);
    readOnly->setText(QStringLiteral("Fixed"));
    readOnly->setEditable(false);
    auto* back = list.add(QStringLiteral("secure on its back view"), new ZKSecureTextFieldBackView, 220, 30);
    auto* secure = new ZKSecureTextField(back);
    // add has already fixed the back view at 220 by 30, so its rect is final and the field covers
    // it entirely. The field is its child and is deleted with it.
    secure->setGeometry(back->rect());
    secure->setText(QStringLiteral("secret"));
    list.add(QStringLiteral("tag entry"), new HVTextField, 220, 24)
        ->setPlaceholderText(QStringLiteral("Add tag"));
    return list.strip();
});

// Makes a new button for each call, so disabling one leaves the other usable.
HVPopUpButton* dueDates() {
    auto* button = new HVPopUpButton;
    for (const char* title : {"Any time", "Today", "This week", "Overdue"})
        button->addItem(QString::fromLatin1(title));
    return button;
}

const GalleryRegistration popUps(QStringLiteral("Pop-up button, scroller, combo box"), [] {
    StateList list;
    list.add(QStringLiteral("pop-up"), dueDates(), 160, 30);
    list.add(QStringLiteral("pop-up, disabled"), dueDates(), 160, 30)->setEnabled(false);
    auto* tags = list.add(QStringLiteral("list with the scroller"), new QListWidget, 160, 80);
    // The list takes ownership of the scroller and deletes the bar it had.
    tags->setVerticalScrollBar(new HVScroller);
    tags->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Twelve rows in a height of 80 would leave under 7 points each, so the list has something to
    // scroll.
    for (int i = 1; i <= 12; ++i)
        tags->addItem(QStringLiteral("Tag %1").arg(i));
    auto* minutes = list.add(QStringLiteral("combo box"), new KTComboBox, 100, 26);
    // Runs from 5 to 60 in steps of 5, both ends included: twelve entries.
    for (int value = 5; value <= 60; value += 5)
        minutes->addItem(QString::number(value));
    return list.strip();
});

// Coloured as the screens that use it colour it.
ZKCDatePicker* pullDownPicker(double date) {
    auto* picker = new ZKCDatePicker;
    picker->setBackColor(colorNamed("main_back_color", Qt::white));
    picker->setBorderColor(colorNamed("details_fields_border_color", Qt::lightGray));
    picker->setTextColor(colorNamed("main_label_color", Qt::black));
    // The date is in the same units as Clock::now(), which supplies it below.
    picker->setDate(date);
    return picker;
}

const GalleryRegistration datePickers(QStringLiteral("Date pickers"), [] {
    StateList list;
    // Read once, so the four pickers show the same moment and can be compared.
    const double now = Clock::now();
    list.add(QStringLiteral("date and time"), pullDownPicker(now), 240, 30);
    // The same picker and date as the row above, with only the time switched off.
    list.add(QStringLiteral("date only"), pullDownPicker(now), 240, 30)->setShowTime(false);
    list.add(QStringLiteral("popover field"), new ZKDatePickerView, 200, 30)->setDate(now);
    list.add(QStringLiteral("plain picker"), new KTDatePicker, 200, 24)->setDateValue(now);
    return list.strip();
});

} // namespace
