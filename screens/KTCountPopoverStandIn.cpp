/*
 * Shows one task's count in a label, asking the lookup again by id on every reload. The
 * constructor already reloads, so the lookup must be callable by then.
 */
#include "screens/KTCountPopoverStandIn.h"

#include "platform/desktop/Localized.h"

#include <QLabel>

KTCountPopoverStandIn::KTCountPopoverStandIn(std::string taskId, CountLookup lookup)
    : taskId_(std::move(taskId)), lookup_(std::move(lookup)), label_(new QLabel) {
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    label_->resize(160, 60);
    reloadView();
}

KTCountPopoverStandIn::~KTCountPopoverStandIn() {
    // The QPointer is null if the label was already destroyed elsewhere, and then this delete does
    // nothing.
    delete label_;
}

QWidget* KTCountPopoverStandIn::view() {
    return label_;
}

void KTCountPopoverStandIn::reloadView() {
    const auto count = lookup_(taskId_);
    if (!count) {
        label_->clear();
        return;
    }
    label_->setText(localized("Intervals") + QStringLiteral(": ") + QString::fromStdString(*count));
}

KTCountPopoverContentFactory KTCountPopoverStandIn::factory(CountLookup lookup) {
    // The lambda keeps its own copy of the lookup and each content gets another, so contents don't
    // depend on the factory's lifetime.
    return [lookup](const std::string& taskId) {
        return std::make_unique<KTCountPopoverStandIn>(taskId, lookup);
    };
}
