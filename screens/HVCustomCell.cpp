#include "screens/HVCustomCell.h"

#include <QLabel>

HVCustomCell::HVCustomCell(std::string key, HVCustomCellDelegate& delegate, QWidget* parent)
    : QWidget(parent), key_(std::move(key)), delegate_(delegate), titleLabel_(new QLabel(this)) {
    titleLabel_->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPixelSize(14);
    titleLabel_->setFont(font);
}

void HVCustomCell::startEditing() {
    if (editing_) return;
    editing_ = true;
    delegate_.customCellDidStartEditing(*this);
}

void HVCustomCell::endEditing() {
    if (!editing_) return;
    editing_ = false;
    store();
    delegate_.customCellDidEndEditing(*this);
}

void HVCustomCell::store() {
    didStore(delegate_.customCellWithKeyDidChangeValue(key_, editedValue()));
}
