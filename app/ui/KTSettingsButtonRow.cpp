/*
 * Puts a combo box in a settings row and reports only the user's own picks: the box's activated
 * signal stores the index first, then tells the delegate.
 */
#include "app/ui/KTSettingsButtonRow.h"

#include <QComboBox>
#include <QHBoxLayout>

KTSettingsButtonRow::KTSettingsButtonRow(QWidget* parent) : QWidget(parent), button_(new QComboBox(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    connect(button_, &QComboBox::activated, this, &KTSettingsButtonRow::didSelectButtonValue);
}

std::vector<std::string> KTSettingsButtonRow::itemsArray() const {
    std::vector<std::string> titles;
    for (int i = 0; i < button_->count(); ++i)
        titles.push_back(button_->itemText(i).toStdString());
    return titles;
}

void KTSettingsButtonRow::setItemsArray(const std::vector<std::string>& titles) {
    // Clearing leaves selectedIndex_ as it was, so the index is set after the titles.
    button_->clear();
    for (const std::string& title : titles)
        button_->addItem(QString::fromStdString(title));
}

void KTSettingsButtonRow::setSelectedIndex(std::size_t index) {
    selectedIndex_ = index;
    // With 3 items, index 5 is stored as given while the box shows none.
    button_->setCurrentIndex(index < std::size_t(button_->count()) ? int(index) : -1);
}

void KTSettingsButtonRow::didSelectButtonValue(int index) {
    if (index < 0) return;
    selectedIndex_ = std::size_t(index);
    if (delegate_) delegate_->cellButtonDidPressed(*this, selectedIndex_);
}
