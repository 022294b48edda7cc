/*
 * A list view that leaves only the mouse working.
 */
#include "screens/HVFilterTable.h"

#include "controls/HVScroller.h"

#include <QKeyEvent>

HVFilterTable::HVFilterTable(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new HVScroller);
}

void HVFilterTable::keyPressEvent(QKeyEvent* event) {
    // Accepting without calling QListView stops its key handling and keeps the key from the
    // parent.
    event->accept();
}

void HVFilterTable::mouseDoubleClickEvent(QMouseEvent* event) {
    // Treated as a plain press, the second click also ends in `clicked` on release.
    mousePressEvent(event);
}
