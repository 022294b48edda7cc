#include "controls/KTComboBox.h"

#include "controls/HVScroller.h"
#include "controls/KTComboBoxDelegate.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QWheelEvent>

namespace {
// The list is laid out by then.
constexpr double scrollerDelay = 0.05;
} // namespace

KTComboBox::KTComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // A wheel passing over the box must not take the keyboard (and so open the list).
    setFocusPolicy(Qt::StrongFocus);
}

KTComboBox::~KTComboBox() {
    pendingScroller_.cancel();
}

QWidget* KTComboBox::comboBoxPopUpWindow() const {
    return isPopUpOpen_ ? view()->window() : nullptr;
}

QAbstractScrollArea* KTComboBox::findScrollView(QWidget* window) {
    if (!window) return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) return area;
    return window->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
}

void KTComboBox::showPopup() {
    setIsPopUpOpen(true);
    QComboBox::showPopup();
    pendingScroller_.cancel();
    pendingScroller_ = Scheduler::main().postDelayed(scrollerDelay, [this] { installScroller(); });
}

void KTComboBox::hidePopup() {
    setIsPopUpOpen(false);
    QComboBox::hidePopup();
}

void KTComboBox::installScroller() {
    QAbstractScrollArea* list = findScrollView(comboBoxPopUpWindow());
    if (!list) return;
    list->setVerticalScrollBar(new HVScroller);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void KTComboBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void KTComboBox::focusInEvent(QFocusEvent* event) {
    if (delegate_) delegate_->comboBoxBecomeFirstResponder(this);
    QComboBox::focusInEvent(event);
}
