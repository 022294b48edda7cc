/*
 * Places an account screen's widgets in a top row and a centred column. The outer layout belongs
 * to the root from the start, but column_ joins it only in the destructor, so a screen makes this
 * object as a local, calls addTop and then addField or addPair, and lets it go out of scope.
 */
#include "sync/screens/ZKAuthorizationLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

ZKAuthorizationLayout::ZKAuthorizationLayout(QWidget* root)
    : column_(new QVBoxLayout), outer_(new QVBoxLayout(root)) {
    outer_->setContentsMargins(12, 8, 12, 12);
    outer_->setSpacing(0);
    column_->setSpacing(0);
    column_->setContentsMargins(0, 0, 0, 0);
}

void ZKAuthorizationLayout::addTop(QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->addWidget(left);
    row->addStretch();
    if (right) row->addWidget(right);
    outer_->addLayout(row);
    outer_->addStretch(1);
}

void ZKAuthorizationLayout::addField(QWidget* widget, int spacingBefore) {
    // The first widget gets no gap: two calls with the default put 0 pixels before the first and
    // 10 before the second.
    if (!first_) column_->addSpacing(spacingBefore);
    first_ = false;
    widget->setFixedWidth(kColumnWidth);
    column_->addWidget(widget);
}

void ZKAuthorizationLayout::addPair(QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left);
    row->addStretch();
    row->addWidget(right);
    // addField fixes a widget's width, so the row needs a widget around it.
    auto* holder = new QWidget;
    holder->setLayout(row);
    addField(holder, 6);
}

ZKAuthorizationLayout::~ZKAuthorizationLayout() {
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(column_);
    centred->addStretch();
    outer_->addLayout(centred);
    // Balances the stretch of 1 that addTop put above the column.
    outer_->addStretch(1);
}
